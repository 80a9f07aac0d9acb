"""The library itself, through ctypes: the handle on its exports, their C
prototypes and the ``HungarianProblem`` record.

``quorvex.raw`` (the same as ``lib()``) is the handle most callers want;
this module holds what a caller of the C ABI needs besides:

- ``lib()``, ``load_library()``, ``Library``: the shared handle, a new one,
  and its type; ``candidates()`` and ``ENV_VARIABLE``: where the library is
  looked for; ``LibraryNotFoundError``: raised when it is in none of them;
- ``EXPORTS``, ``PROTOTYPES``: the names of the exports and their
  ``(restype, argtypes)`` as the header declares them;
- ``P_double``, ``P_int32``: the pointer types of the host entry points'
  arguments; ``HungarianProblem``: the solver's record as a
  ``ctypes.Structure``.

The library keeps its own numbering here: 1-based, 0 for "none".

Examples
--------
>>> import numpy as np
>>> from quorvex import lowlevel
>>> v = np.array([5, 0, 7, 0], dtype=np.int32)
>>> lowlevel.lib().checkZero(v.ctypes.data_as(lowlevel.P_int32), 4)
1
"""

from ._abi import EXPORTS, P_double, P_int32, PROTOTYPES, HungarianProblem
from ._loader import ENV_VARIABLE, Library, LibraryNotFoundError, candidates, lib, load_library

__all__ = [
    "lib", "load_library", "Library", "LibraryNotFoundError", "candidates", "ENV_VARIABLE",
    "EXPORTS", "PROTOTYPES", "P_double", "P_int32", "HungarianProblem",
]
