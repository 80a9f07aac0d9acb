"""The package's version and the version of the library it wraps."""

import re
from pathlib import Path

# The one place the package's version is written; pyproject.toml reads it
# from here for the package's metadata.
__version__ = "3.2.0"

# In the source tree, the header beside the package.
_TREE_HEADER = Path(__file__).resolve().parents[2] / "include" / "quorvex.h"


def library_version():
    """Written into the installed package by its build; in the source tree,
    read from the header beside it."""
    try:
        from ._built import LIBRARY_VERSION
    except ImportError:
        return header_version(_TREE_HEADER) if _TREE_HEADER.exists() else None
    return LIBRARY_VERSION


def header_version(header):
    """major.minor.patch from the header's QUORVEX_VERSION_* lines, by the
    rule of tools/library-version (one ``#define`` line with a number for
    each), read here so that importing the package starts no process."""
    text = Path(header).read_text()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH"):
        numbers = re.findall(rf"^#define QUORVEX_VERSION_{part} ([0-9]+)[ \t\r\f\v]*$", text,
                             flags=re.MULTILINE)
        if len(numbers) != 1:
            raise RuntimeError(f"quorvex: cannot read the library's version: {header}: no single "
                               f"'#define QUORVEX_VERSION_{part} <number>' line")
        parts.append(numbers[0])
    return ".".join(parts)
