"""Finding and loading the shared library."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading
from pathlib import Path
from typing import List, Optional, Tuple

from ._abi import EXPORTS, PROTOTYPES

ENV_VARIABLE = "QUORVEX_LIBRARY"

# The copy that the package's build (pyproject.toml) places beside this file.
_BUNDLED_LIBRARY = Path(__file__).resolve().parent / "libquorvex.so"
# python/quorvex/_loader.py -> the repository root, whose build/ holds the
# library after the README's build.
_BUILD_TREE_LIBRARY = Path(__file__).resolve().parents[2] / "build" / "libquorvex.so"
_SYSTEM_NAME = "libquorvex.so.1"


class LibraryNotFoundError(OSError):
    """No candidate for the quorvex shared library could be loaded."""


class Library:
    """Low-level handle on the loaded library: the exports, typed.

    Each export is an attribute carrying the header's ``argtypes`` and
    ``restype``. Prototypes are attached on first use, so a library that
    lacks an export still loads; using the missing name raises
    ``AttributeError`` naming it.

    Parameters
    ----------
    cdll : ctypes.CDLL
        The loaded library.
    path : str
        Where it was loaded from (``path`` attribute).

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> from quorvex.lowlevel import P_int32
    >>> v = np.array([5, 0, 7, 0], dtype=np.int32)
    >>> quorvex.raw.checkZero(v.ctypes.data_as(P_int32), 4)
    1
    """

    def __init__(self, cdll: ctypes.CDLL, path: str):
        self._cdll = cdll
        self.path = path
        self._lock = threading.Lock()
        self._typed = {}

    def has(self, name: str) -> bool:
        """Whether the library exports ``name``.

        Parameters
        ----------
        name : str
            One of ``quorvex.lowlevel.EXPORTS``.

        Returns
        -------
        bool
            False also for a name that is none of the exports.

        Examples
        --------
        >>> import quorvex
        >>> quorvex.raw.has("dijkstra"), quorvex.raw.has("printf")
        (True, False)
        """
        try:
            self._function(name)
        except AttributeError:
            return False
        return True

    @property
    def exports(self) -> Tuple[str, ...]:
        """The names of the exports that this library provides."""
        return tuple(name for name in EXPORTS if self.has(name))

    @property
    def missing(self) -> Tuple[str, ...]:
        """The names of the exports that this library lacks."""
        return tuple(name for name in EXPORTS if not self.has(name))

    def _function(self, name):
        if name not in PROTOTYPES:
            raise AttributeError(f"{name!r} is not one of the quorvex exports")
        with self._lock:
            function = self._typed.get(name)
            if function is None:
                try:
                    function = getattr(self._cdll, name)
                except AttributeError:
                    raise AttributeError(
                        f"the quorvex library at {self.path} does not export {name!r}"
                    ) from None
                function.restype, function.argtypes = PROTOTYPES[name]
                self._typed[name] = function
        return function

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return self._function(name)

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self.exports))

    def __repr__(self):
        return f"<quorvex.Library {self.path}>"


def candidates() -> List[Tuple[str, Optional[str]]]:
    """The places searched for the library, in order.

    Returns
    -------
    list of (str, str or None)
        (description, the name handed to dlopen); None where a place gives
        no name (an unset variable, nothing found on the system path).

    Examples
    --------
    >>> from quorvex.lowlevel import candidates
    >>> [description for description, _ in candidates()][1:3]
    ['inside the installed package', 'build tree']
    """
    places = []
    named = os.environ.get(ENV_VARIABLE)
    if named:
        places.append((f"${ENV_VARIABLE}={named}", named))
    else:
        places.append((f"${ENV_VARIABLE} (not set)", None))
    places.append(("inside the installed package", str(_BUNDLED_LIBRARY)))
    places.append(("build tree", str(_BUILD_TREE_LIBRARY)))
    found = ctypes.util.find_library("quorvex")
    if found:
        places.append(("system library path (find_library)", found))
    else:
        places.append(("system library path (find_library found nothing)", None))
    places.append(("system library path", _SYSTEM_NAME))
    return places


def load_library() -> Library:
    """Load the library from the first place in ``candidates()`` that works.

    Returns
    -------
    Library
        A new handle; ``lib()`` keeps the shared one.

    Raises
    ------
    LibraryNotFoundError
        When no place works; the message lists every place tried and why.
    """
    tried = []
    for description, name in candidates():
        if name is None:
            tried.append(f"  - {description}")
            continue
        if os.sep in name and not os.path.exists(name):
            tried.append(f"  - {description}: {name}: no such file")
            continue
        try:
            cdll = ctypes.CDLL(name)
        except OSError as error:
            tried.append(f"  - {description}: {name}: {error}")
            continue
        return Library(cdll, name)
    raise LibraryNotFoundError(
        "could not load the quorvex shared library; tried, in order:\n"
        + "\n".join(tried)
        + f"\nBuild it (see README.md) or set {ENV_VARIABLE} to the file libquorvex.so."
    )


_lock = threading.Lock()
_library = None


def lib() -> Library:
    """The process-wide handle on the library, loaded on first use.

    Returns
    -------
    Library
        The same handle on every call (also ``quorvex.raw``).

    Raises
    ------
    LibraryNotFoundError
        When the library cannot be loaded.

    Examples
    --------
    >>> import quorvex
    >>> quorvex.lowlevel.lib() is quorvex.raw
    True
    """
    global _library
    with _lock:
        if _library is None:
            _library = load_library()
        return _library
