"""Optimal one-to-one matching of two labelings."""

import numpy as np

from . import _validate as check
from ._abi import int32_scalar, int32s
from ._loader import lib


def optimal_matching(labels_a, labels_b, k=None, maximise=True):
    """Match the labels 1..k of two labelings of the same items.

    Builds the k x k contingency table (items with label i in ``labels_a``
    and label j in ``labels_b``) and solves the assignment problem on it, so
    that the matched pairs cover as many items as possible (or, with
    ``maximise=False``, as few). Labels outside 1..k count nowhere. ``k``
    defaults to the largest label found in either array (0 when both are
    empty).

    Returns an int32 array ``match`` of k entries: label i + 1 of
    ``labels_a`` is matched with label ``match[i] + 1`` of ``labels_b``
    (the indices are 0-based, the labels 1-based).

    >>> import quorvex
    >>> quorvex.optimal_matching([1, 1, 2, 2, 3], [2, 2, 3, 3, 1])
    array([1, 2, 0], dtype=int32)
    """
    a = check.int32_vector("labels_a", labels_a)
    b = check.int32_vector("labels_b", labels_b)
    if a.shape != b.shape:
        raise ValueError(
            f"labels_a and labels_b must have the same length, got {a.size} and {b.size}"
        )
    if a.size > check.INT32_MAX:
        raise ValueError(f"labels_a must hold fewer than 2**31 items, got {a.size}")
    if k is None:
        k = max(int(a.max(initial=0)), int(b.max(initial=0)), 0)
    k = check.integer("k", k, minimum=0)
    check.count_limit("k", k)
    match = np.zeros(k, dtype=np.int32)
    if k == 0:
        return match
    lib().getOptAssign(int32s(a), int32s(b), int32_scalar(k), int32_scalar(a.size),
                       int32_scalar(1 if maximise else 0), int32s(match))
    return match


def matched_agreement(labels_a, labels_b, match):
    """Number of items whose label in ``labels_a`` is matched to theirs in ``labels_b``.

    >>> import quorvex
    >>> a, b = [1, 1, 2, 2, 3], [2, 2, 3, 1, 1]
    >>> quorvex.matched_agreement(a, b, quorvex.optimal_matching(a, b))
    4
    """
    a = check.int32_vector("labels_a", labels_a)
    b = check.int32_vector("labels_b", labels_b)
    if a.shape != b.shape:
        raise ValueError(
            f"labels_a and labels_b must have the same length, got {a.size} and {b.size}"
        )
    match = check.int32_vector("match", match)
    k = match.size
    inside = (a >= 1) & (a <= k)
    return int(np.count_nonzero(match[a[inside] - 1] + 1 == b[inside]))
