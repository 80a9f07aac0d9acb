"""The package's version and the version of the library it wraps."""

import re
from pathlib import Path

# 2.0.0: every number taken and handed back is 0-based (see the README).
# 2.1.0: the graph functions read scipy.sparse input without densifying it.
# 3.0.0: quorvex.csgraph and quorvex.optimize; the alias quorvex.dijkstra is
# gone (quorvex.csgraph.dijkstra has csgraph's signature).
# 3.1.0: adaptive_neighbours(..., n_jobs=None, progress=False), the rows
# split across threads through estimK_RML_rows (library 1.3).
__version__ = "3.1.0"

_HEADER = Path(__file__).resolve().parents[2] / "include" / "quorvex.h"


def header_version(text):
    """'major.minor.patch' from the QUORVEX_VERSION_* macros of the header text."""
    parts = [re.search(rf"^#define QUORVEX_VERSION_{part} (\d+)", text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        raise ValueError("the header lacks a QUORVEX_VERSION_MAJOR/MINOR/PATCH macro")
    return ".".join(match.group(1) for match in parts)


def library_version():
    """Written into the installed package by its build; in the source tree,
    read from the header beside it."""
    try:
        from ._built import LIBRARY_VERSION
    except ImportError:
        return header_version(_HEADER.read_text()) if _HEADER.exists() else None
    return LIBRARY_VERSION
