"""The package's version and the version of the library it wraps."""

import subprocess
from pathlib import Path

# The one place the package's version is written; pyproject.toml reads it
# from here for the package's metadata.
__version__ = "3.1.0"

# The header's version is read by one program, which CMake and setup.py run
# as well.
_VERSION_READER = Path(__file__).resolve().parents[2] / "tools" / "library-version"


def library_version():
    """Written into the installed package by its build; in the source tree,
    read from the header beside it."""
    try:
        from ._built import LIBRARY_VERSION
    except ImportError:
        return _tree_version() if _VERSION_READER.exists() else None
    return LIBRARY_VERSION


def _tree_version():
    result = subprocess.run(["sh", str(_VERSION_READER)], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"quorvex: cannot read the library's version: {result.stderr.strip()}")
    return result.stdout.strip()
