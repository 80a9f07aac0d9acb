"""The direct routines through the typed raw handle, on small fixed cases."""

import numpy as np
import pytest

import quorvex
from conftest import requires


def doubles(values):
    a = np.array(values, dtype=np.float64)
    return a, a.ctypes.data_as(quorvex.P_double)


def int32s(values):
    a = np.array(values, dtype=np.int32)
    return a, a.ctypes.data_as(quorvex.P_int32)


def chain():
    a = np.zeros((5, 5))
    for t, i in [(0, 1), (2, 3), (3, 4)]:
        a[t, i] = a[i, t] = 1.0
    return a.ravel()


@requires("weakConnexSym", "weakConnexAssym")
@pytest.mark.parametrize("routine", ["weakConnexSym", "weakConnexAssym"])
def test_labelling_routines(raw, routine):
    adjacency, pa = doubles(chain())
    labels, pl = int32s([0] * 5)
    getattr(raw, routine)(pa, 5, pl)
    assert labels.tolist() == [1, 1, 3, 3, 3]


@requires("expand")
def test_expand_one_row(raw):
    adjacency, pa = doubles([0, 0, 0,
                             1, 0, 1,
                             0, 0, 0])
    labels, pl = int32s([5, 3, 7])
    raw.expand(pa, 3, pl, 1)
    # row 1 lists nodes 0 and 2; node 1 itself has no diagonal edge
    assert labels.tolist() == [3, 3, 3]
    labels[:] = [5, 3, 7]
    raw.expand(pa, 3, pl, 0)
    assert labels.tolist() == [5, 3, 7]


@requires("quickSort")
@pytest.mark.parametrize("keys, sorted_keys, companions", [
    ([3, 1, 2], [1, 2, 3], [1, 2, 0]),
    ([2, 1, 2, 1], [1, 1, 2, 2], [1, 3, 2, 0]),
    ([1, 1, 1], [1, 1, 1], [1, 2, 0]),
    ([2, 2, 1, 1, 3], [1, 1, 2, 2, 3], [2, 3, 0, 1, 4]),
    ([np.nan, 1, 2], [1, 2, np.nan], [1, 2, 0]),
    ([2, np.nan, 1], [np.nan, 1, 2], [1, 2, 0]),
])
def test_quick_sort_carries_companions(raw, keys, sorted_keys, companions):
    k, pk = doubles(keys)
    c, pc = int32s(range(len(keys)))
    raw.quickSort(pk, pc, 0, len(keys) - 1)
    np.testing.assert_array_equal(k, sorted_keys)
    assert c.tolist() == companions


@requires("quickSort")
def test_quick_sort_leaves_short_ranges(raw):
    k, pk = doubles([3, 2, 1])
    c, pc = int32s([0, 1, 2])
    raw.quickSort(pk, pc, 1, 1)
    raw.quickSort(pk, pc, 2, 0)
    assert k.tolist() == [3, 2, 1] and c.tolist() == [0, 1, 2]
    raw.quickSort(pk, pc, 1, 2)            # only the given range moves
    assert k.tolist() == [3, 1, 2] and c.tolist() == [0, 2, 1]


@requires("partitionner")
def test_partition_returns_the_split(raw):
    k, pk = doubles([2, 1, 2, 1])
    c, pc = int32s([0, 1, 2, 3])
    assert raw.partitionner(pk, pc, 0, 3) == 2
    assert k.tolist() == [1, 1, 2, 2] and c.tolist() == [3, 1, 2, 0]
    k, pk = doubles([2, np.nan, 1])
    c, pc = int32s([0, 1, 2])
    assert raw.partitionner(pk, pc, 0, 2) == 1
    np.testing.assert_array_equal(k, [1, np.nan, 2])
