"""Checks and conversions done before any call into the library.

The C side trusts its inputs; everything it relies on is checked here and
reported as a ValueError naming the argument. Every size limit is checked
on the caller's array as it is (a broadcast view costs nothing), before
any copy. Arrays reach the library through ``for_library``: aligned,
native-endian, C-ordered float64 or int32; a conversion makes a copy, and
arrays that already fit are handed over as they are (the library never
writes its inputs).
"""

import operator
import sys

import numpy as np

INT32_MAX = 2**31 - 1
# The dtype kinds read as reals: bool, signed and unsigned integers, floats.
REAL_KINDS = "biuf"


def real_dtype(name, dtype):
    """Refuses a dtype whose values are not reals (complex, strings, objects)."""
    if dtype.kind not in REAL_KINDS:
        raise ValueError(
            f"{name} must hold real numbers (bool, integer or float), got dtype {dtype}")


def square_shape(name, shape):
    """n of an (n, n) shape; anything else is refused naming the argument."""
    if len(shape) != 2:
        raise ValueError(f"{name} must be a 2-D (n, n) matrix, got {len(shape)} dimension(s)")
    if shape[0] != shape[1]:
        raise ValueError(f"{name} must be square, got shape {tuple(shape)}")
    return shape[0]


def for_library(array, dtype):
    """``array`` as the library reads it: of ``dtype``, aligned, native-endian
    and C-ordered, copied only when it is not all of these already.

    A misaligned view (``numpy.frombuffer`` at an odd offset) or a
    byte-swapped one would otherwise reach C code that reads it as plain
    doubles or ints, which is undefined behaviour.
    """
    return np.require(array, dtype=dtype, requirements=["C", "A", "E"])


def unmasked(name, value):
    """A masked array whose mask hides nothing as its data; any other masked
    array is refused, since the library would read the hidden entries."""
    if not np.ma.isMaskedArray(value):
        return value
    if np.ma.getmaskarray(value).any():
        raise ValueError(
            f"{name} is a masked array with masked entries: the library would read the "
            f"values under the mask; pass {name}.filled(value) or an array without a mask")
    return np.ma.getdata(value)


def _as_array(name, value):
    value = unmasked(name, value)
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be a numeric array ({error})") from None
    real_dtype(name, array.dtype)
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
    """n*n below 2**31, the limit quorvex.h states for every routine on an
    n x n matrix. The library forms positions in 64 bits; the limit is in
    what it computes: the clustering forms a pair's size product (up to
    n*n/4) as an int32, and its rounding bounds, like the margin of the
    shortest paths' unreached value, are worked out for n*n below 2**31."""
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
    count_limit(name, square_shape(name, value.shape))
    return value.toarray()


def square_matrix(name, value):
    """(float64 n x n array as the library reads it, n) from a square real
    matrix. A scipy.sparse matrix is densified."""
    array, rows = square_array(name, value)
    return for_library(array, np.float64), rows


def square_array(name, value):
    """(the square real matrix as an array, not converted, n), its size
    checked. A scipy.sparse matrix is densified."""
    if is_sparse(value):
        value = densified(name, value)
    array = _as_array(name, value)
    rows = square_shape(name, array.shape)
    count_limit(name, rows)
    return array, rows


def real_array(name, value, ndim):
    """The real array with ``ndim`` dimensions as it is, not converted: the
    caller checks its sizes and then hands it to ``for_library``."""
    array = _as_array(name, value)
    if array.ndim != ndim:
        raise ValueError(f"{name} must be a {ndim}-D array, got {array.ndim} dimension(s)")
    return array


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
