"""Optimal one-to-one matching of two labelings."""

import numpy as np

from . import _validate as check
from ._abi import int32_scalar, int32s, storage_failure
from ._loader import lib


def _label_vector(name, labels):
    try:
        array = np.asarray(labels)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be a 1-D array of labels ({error})") from None
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array of labels, got {array.ndim} dimension(s)")
    return array


def _numbered(name, array):
    """(distinct labels in sorted order, 1-based number of each item's label)."""
    if array.dtype.kind in "iu" and array.size:
        low, high = int(array.min()), int(array.max())
        if high - low <= 2 * array.size + 1024:
            # Integer labels over a short range: the same numbering as
            # numpy.unique, by one pass over a table of the range instead of
            # a sort.
            # Unsigned differences fit the labels' own dtype; signed ones
            # (127 - (-128) in int8) may not, but always fit int64.
            if array.dtype.kind == "i":
                offsets = (array.astype(np.int64) - low).astype(np.int32)
            else:
                offsets = (array - array.dtype.type(low)).astype(np.int32)
            present = np.bincount(offsets, minlength=high - low + 1) > 0
            if present.all():
                numbers = offsets + 1
            else:
                numbers = np.cumsum(present, dtype=np.int32)[offsets]
            distinct = np.flatnonzero(present).astype(array.dtype) + array.dtype.type(low)
            return distinct, np.ascontiguousarray(numbers)
    try:
        distinct, inverse = np.unique(array, return_inverse=True)
    except TypeError as error:
        raise ValueError(f"{name} must hold labels that numpy.unique can sort ({error})") from None
    return distinct, np.ascontiguousarray(inverse.reshape(-1) + 1, dtype=np.int32)


def optimal_matching(labels_a, labels_b, *, maximize=True):
    """Match the labels of two labelings of the same items one to one.

    ``labels_a`` and ``labels_b`` hold one label per item, of any kind that
    ``numpy.unique`` can sort (integers from 0 or negative, floats, strings).
    Builds the contingency table (items with label u in ``labels_a`` and
    label v in ``labels_b``) and solves the assignment problem on it, so that
    the matched pairs cover as many items as possible (or, with
    ``maximize=False``, as few).

    Returns a dict from each label of ``labels_a`` to the label of
    ``labels_b`` matched with it. When one labeling has more distinct labels
    than the other, its extra labels have no partner and are left out.
    Among equally good matchings the solver's scan order decides. The
    library holds a k x k int32 table for k distinct labels; when it cannot
    obtain it, MemoryError is raised.

    >>> import quorvex
    >>> quorvex.optimal_matching([0, 0, 1, 1, 2], ["b", "b", "c", "c", "a"])
    {0: 'b', 1: 'c', 2: 'a'}
    """
    a = _label_vector("labels_a", labels_a)
    b = _label_vector("labels_b", labels_b)
    if a.shape != b.shape:
        raise ValueError(
            f"labels_a and labels_b must have the same length, got {a.size} and {b.size}"
        )
    if a.size > check.INT32_MAX:
        raise ValueError(f"labels_a must hold fewer than 2**31 items, got {a.size}")
    names_a, numbers_a = _numbered("labels_a", a)
    names_b, numbers_b = _numbered("labels_b", b)
    k = max(names_a.size, names_b.size)
    check.count_limit("the number of distinct labels", k)
    if k == 0:
        return {}
    match = np.full(k, -1, dtype=np.int32)
    lib().getOptAssign(int32s(numbers_a), int32s(numbers_b), int32_scalar(k),
                       int32_scalar(a.size), int32_scalar(1 if maximize else 0), int32s(match))
    if match[0] < 0:
        # The library writes no match when it cannot obtain its table.
        raise storage_failure("getOptAssign", f"a k x k table of int32 at k = {k} labels")
    keys, values = names_a.tolist(), names_b.tolist()
    return {keys[i]: values[j] for i, j in enumerate(match[:len(keys)].tolist())
            if j < len(values)}


def matched_agreement(labels_a, labels_b, match):
    """Number of items whose label in ``labels_b`` is the one matched to theirs in ``labels_a``.

    >>> import quorvex
    >>> a, b = [0, 0, 1, 1, 2], [1, 1, 2, 0, 0]
    >>> quorvex.matched_agreement(a, b, quorvex.optimal_matching(a, b))
    4
    """
    a = _label_vector("labels_a", labels_a)
    b = _label_vector("labels_b", labels_b)
    if a.shape != b.shape:
        raise ValueError(
            f"labels_a and labels_b must have the same length, got {a.size} and {b.size}"
        )
    if not isinstance(match, dict):
        raise ValueError(f"match must be the dict that optimal_matching returns, "
                         f"got {type(match).__name__}")
    missing = object()
    return sum(1 for u, v in zip(a.tolist(), b.tolist()) if match.get(u, missing) == v)
