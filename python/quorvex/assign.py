"""Optimal one-to-one matching of two labelings."""

from __future__ import annotations

import ctypes
from typing import Any, Dict

import numpy as np
from numpy.typing import ArrayLike

from . import _validate as check
from ._abi import STATUS_UNWRITTEN, int32_scalar, int32s, status_error
from ._loader import lib


def _label_vector(name, labels):
    labels = check.unmasked(name, labels)
    try:
        array = np.asarray(labels)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be a 1-D array of labels ({error})") from None
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array of labels, got {array.ndim} dimension(s)")
    if array.size > check.INT32_MAX:
        raise ValueError(f"{name} must hold fewer than 2**31 items, got {array.size}")
    if array.dtype.kind in "US" and not isinstance(labels, np.ndarray):
        _refuse_mixed_kinds(name, labels)
    _refuse_nan(name, array)
    return array


def _refuse_mixed_kinds(name, labels):
    """NumPy turns a sequence of strings and numbers into strings, which
    would make 1 and "1" one label."""
    others = sorted({type(v).__name__ for v in labels if not isinstance(v, (str, bytes))})
    if others:
        raise ValueError(
            f"{name} mixes strings with labels of another kind ({', '.join(others)}): NumPy "
            f"would turn them all into strings, so that 1 and '1' became one label; give "
            f"labels of one kind")


def _refuse_nan(name, array):
    """A NaN label equals no label, itself included: its items would be
    numbered apart and never counted as agreeing."""
    if array.dtype.kind in "fc":
        found = bool(np.isnan(array).any())
    elif array.dtype.kind == "O":
        found = any(isinstance(v, (float, complex, np.inexact)) and v != v for v in array.tolist())
    else:
        return
    if found:
        raise ValueError(
            f"{name} holds NaN labels: NaN equals no label, not even another NaN, so those "
            f"items could never agree; give them a label of their own or leave them out")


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
            return distinct, check.for_library(numbers, np.int32)
    try:
        distinct, inverse = np.unique(array, return_inverse=True)
    except TypeError as error:
        raise ValueError(f"{name} must hold labels that numpy.unique can sort ({error})") from None
    return distinct, check.for_library(inverse.reshape(-1) + 1, np.int32)


def optimal_matching(labels_a: ArrayLike, labels_b: ArrayLike, *,
                     maximize: bool = True) -> Dict[Any, Any]:
    """Match the labels of two labelings of the same items one to one.

    Builds the contingency table (items with label u in ``labels_a`` and
    label v in ``labels_b``) and solves the assignment problem on it, so that
    the matched pairs cover as many items as possible (or, with
    ``maximize=False``, as few).

    Parameters
    ----------
    labels_a, labels_b : array_like, shape (m,)
        One label per item, of any one kind that ``numpy.unique`` can sort
        (integers from 0 or negative, floats, strings).
    maximize : bool, default True
        Cover as many items as possible; False: as few.

    Returns
    -------
    match : dict
        From each label of ``labels_a`` to the label of ``labels_b`` matched
        with it. When one labeling has more distinct labels than the other,
        its extra labels have no partner and are left out. Among equally
        good matchings the solver's scan order decides.

    Raises
    ------
    ValueError
        For labelings of different lengths or not 1-D; NaN labels (NaN
        equals no label, so its items could never agree); a sequence that
        mixes strings with other labels (NumPy would make them all
        strings); labels that cannot be sorted; a masked array with masked
        entries; 46341 or more distinct labels (k*k must be below 2**31).
    MemoryError
        When the library cannot obtain its k x k int32 table.

    Notes
    -----
    Numbering the labels takes a sort (one pass for integers over a short
    range), then the library's getOptAssign takes O(k**3) for k distinct
    labels.

    Examples
    --------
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
    names_a, numbers_a = _numbered("labels_a", a)
    names_b, numbers_b = _numbered("labels_b", b)
    k = max(names_a.size, names_b.size)
    check.count_limit("the number of distinct labels", k)
    if k == 0:
        return {}
    match = np.empty(k, dtype=np.int32)
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    lib().getOptAssignStatus(int32s(numbers_a), int32s(numbers_b), int32_scalar(k),
                             int32_scalar(a.size), int32_scalar(1 if maximize else 0), int32s(match),
                             ctypes.byref(status))
    error = status_error("getOptAssignStatus", status.value,
                         f"a k x k table of int32 at k = {k} labels, and the solver's record")
    if error is not None:
        raise error
    keys, values = names_a.tolist(), names_b.tolist()
    return {keys[i]: values[j] for i, j in enumerate(match[:len(keys)].tolist())
            if j < len(values)}


def matched_agreement(labels_a: ArrayLike, labels_b: ArrayLike, match: Dict[Any, Any]) -> int:
    """Number of items whose label in ``labels_b`` is the one matched to theirs in ``labels_a``.

    Parameters
    ----------
    labels_a, labels_b : array_like, shape (m,)
        The two labelings, as ``optimal_matching`` takes them.
    match : dict
        What ``optimal_matching`` returned for them.

    Returns
    -------
    agreeing : int

    Raises
    ------
    ValueError
        For labelings of different lengths, not 1-D, with NaN labels or
        mixing strings with other labels, and a ``match`` that is no dict.

    Notes
    -----
    No library call; O(m) dictionary look-ups.

    Examples
    --------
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
