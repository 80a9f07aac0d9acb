"""Checks and conversions done before any call into the library.

The C side trusts its inputs; everything it relies on is checked here and
reported as a ValueError naming the argument. Arrays are converted to
C-contiguous float64 or int32; a conversion makes a copy, and arrays that
already fit are handed over as they are (the library never writes its
inputs).
"""

import operator
import sys

import numpy as np

INT32_MAX = 2**31 - 1
_NUMERIC_KINDS = "biuf"


def _as_array(name, value):
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be a numeric array ({error})") from None
    if array.dtype.kind not in _NUMERIC_KINDS:
        raise ValueError(
            f"{name} must hold real numbers (bool, integer or float), got dtype {array.dtype}"
        )
    return array


def integer(name, value, minimum=None, maximum=None):
    """A Python int from an integer-like scalar, within the given bounds."""
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{name} must be an integer, got {value!r}")
    try:
        number = operator.index(value)
    except TypeError:
        raise ValueError(f"{name} must be an integer, got {value!r}") from None
    if minimum is not None and number < minimum:
        raise ValueError(f"{name} must be at least {minimum}, got {number}")
    if maximum is not None and number > maximum:
        raise ValueError(f"{name} must be at most {maximum}, got {number}")
    return number


def real(name, value, allow_nan=True):
    """A Python float from a real scalar (NaN refused unless ``allow_nan``)."""
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{name} must be a real number, got {value!r}")
    try:
        if isinstance(value, (str, bytes)) or np.ndim(value) != 0 or np.iscomplexobj(value):
            raise TypeError
        number = float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{name} must be a real number, got {value!r}") from None
    if not allow_nan and number != number:
        raise ValueError(f"{name} must be a real number, not NaN")
    return number


def count_limit(name, n):
    """The library forms n*n in 32-bit arithmetic."""
    if n * n >= 2**31:
        raise ValueError(f"{name}: n*n must be below 2**31, got n = {n} (n*n = {n * n})")


def is_sparse(value):
    """True for a scipy.sparse matrix or array, without importing SciPy."""
    # A sparse matrix cannot exist unless its module has been imported.
    sparse = sys.modules.get("scipy.sparse")
    return sparse is not None and sparse.issparse(value)


def densified(name, value):
    """A scipy.sparse matrix (distances, weights) as a dense array: an absent
    entry means 0 as much as a stored zero does."""
    if value.ndim != 2:
        raise ValueError(f"{name} must be a 2-D (n, n) matrix, got {value.ndim} dimension(s)")
    if value.shape[0] != value.shape[1]:
        raise ValueError(f"{name} must be square, got shape {value.shape}")
    count_limit(name, value.shape[0])
    return value.toarray()


def square_matrix(name, value):
    """(float64 C-contiguous n x n array, n) from a square real matrix.

    A scipy.sparse matrix is densified.
    """
    if is_sparse(value):
        value = densified(name, value)
    array = _as_array(name, value)
    if array.ndim != 2:
        raise ValueError(f"{name} must be a 2-D (n, n) matrix, got {array.ndim} dimension(s)")
    rows, cols = array.shape
    if rows != cols:
        raise ValueError(f"{name} must be square, got shape {array.shape}")
    count_limit(name, rows)
    return np.ascontiguousarray(array, dtype=np.float64), rows


def real_matrix(name, value):
    """float64 C-contiguous 2-D array from a real matrix of any shape."""
    array = _as_array(name, value)
    if array.ndim != 2:
        raise ValueError(f"{name} must be a 2-D array, got {array.ndim} dimension(s)")
    return np.ascontiguousarray(array, dtype=np.float64)


def real_vector(name, value):
    """float64 C-contiguous 1-D array from a real vector."""
    array = _as_array(name, value)
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array, got {array.ndim} dimension(s)")
    return np.ascontiguousarray(array, dtype=np.float64)


def int32_vector(name, value):
    """int32 C-contiguous 1-D array; the values must convert exactly."""
    array = _as_array(name, value)
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array, got {array.ndim} dimension(s)")
    if array.dtype == np.int32:
        return np.ascontiguousarray(array)
    if array.size:
        if array.dtype.kind == "f" and not np.all(np.isfinite(array)):
            raise ValueError(f"{name} must hold whole numbers, found a non-finite value")
        low, high = array.min(), array.max()
        if low < -(2**31) or high > INT32_MAX:
            raise ValueError(f"{name} values must fit a 32-bit signed integer, found {low}..{high}")
        if array.dtype.kind == "f" and not np.all(array == np.trunc(array)):
            raise ValueError(f"{name} must hold whole numbers, found a fractional value")
    return np.ascontiguousarray(array, dtype=np.int32)


def int32_output(name, value, length):
    """A caller's int32 array that the library will write in place."""
    if not isinstance(value, np.ndarray):
        raise ValueError(f"{name} must be a numpy int32 array of length {length}, got {type(value).__name__}")
    if value.dtype != np.int32:
        raise ValueError(f"{name} must have dtype int32 (it is written in place), got {value.dtype}")
    if value.shape != (length,):
        raise ValueError(f"{name} must have shape ({length},), got {value.shape}")
    if not value.flags.c_contiguous:
        raise ValueError(f"{name} must be C-contiguous (it is written in place)")
    if not value.flags.writeable:
        raise ValueError(f"{name} must be writeable")
    return value
