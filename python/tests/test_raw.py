"""The direct routines and the sparse-graph entry points through the typed raw
handle, on small fixed cases."""

import ctypes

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


def compressed_rows(row_start, columns, values):
    return int32s(row_start), int32s(columns), doubles(values)


@requires("weakComponentsSparse", "getConnexSparse", "dijkstraSparse")
def test_sparse_exports_write_results_and_status(raw):
    # 0 -> 1 and 3 -> 2: two weak components, named 1 and 3
    (_, p_rows), (_, p_cols), (_, p_vals) = compressed_rows([0, 1, 1, 1, 2], [1, 2], [2.0, 5.0])
    labels, p_labels = int32s([0] * 4)
    status = ctypes.c_int32(-1)
    raw.weakComponentsSparse(p_rows, p_cols, p_vals, ctypes.byref(ctypes.c_int32(4)), p_labels,
                             ctypes.byref(status))
    assert status.value == 0 and labels.tolist() == [1, 1, 3, 3]
    raw.getConnexSparse(p_rows, p_cols, p_vals, ctypes.byref(ctypes.c_int32(4)),
                        ctypes.byref(ctypes.c_int32(0)), p_labels, ctypes.byref(status))
    # propagation: no row lists node 3, so it keeps its own label
    assert status.value == 0 and labels.tolist() == [1, 1, 3, 4]
    paths, p_paths = doubles([0.0] * 12)
    raw.dijkstraSparse(p_rows, p_cols, p_vals, ctypes.byref(ctypes.c_int32(4)),
                       ctypes.byref(ctypes.c_int32(1)), p_paths, ctypes.byref(status))
    # unreached nodes keep n * maxW + 1 = 21; predecessors 1-based
    assert status.value == 0 and paths.tolist() == [0, 2, 21, 21, 0, 1, 0, 0, 0, 1, 0, 0]


@requires("strongComponentsSparse", "dijkstraSparseSources")
def test_strong_components_and_several_sources_through_raw(raw):
    # 0 -> 1 -> 2 -> 0 (lengths 1, 2, 4) and 3 -> 2 (length 1)
    (_, p_rows), (_, p_cols), (_, p_vals) = compressed_rows([0, 1, 2, 3, 4], [1, 2, 0, 2],
                                                            [1.0, 2.0, 4.0, 1.0])
    n = ctypes.byref(ctypes.c_int32(4))
    labels, p_labels = int32s([0] * 4)
    status = ctypes.c_int32(-1)
    raw.strongComponentsSparse(p_rows, p_cols, p_vals, n, p_labels, ctypes.byref(status))
    assert status.value == 0 and labels.tolist() == [1, 1, 1, 4]
    paths, p_paths = doubles([0.0] * 12)
    origins, p_origins = int32s([9] * 4)
    sources, p_sources = int32s([4, 1])
    for limit, expected, expected_origins in [
            (np.inf, [0, 1, 1, 0, 0, 1, 4, 0, 0, 1, 1, 0], [1, 1, 4, 4]),
            (0.5, [0, 17, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0], [1, 0, 0, 4])]:
        raw.dijkstraSparseSources(p_rows, p_cols, p_vals, n, p_sources,
                                  ctypes.byref(ctypes.c_int32(2)),
                                  ctypes.byref(ctypes.c_double(limit)), p_paths, p_origins,
                                  ctypes.byref(status))
        assert status.value == 0
        assert paths.tolist() == expected and origins.tolist() == expected_origins
    raw.dijkstraSparseSources(p_rows, p_cols, p_vals, n, p_sources, ctypes.byref(ctypes.c_int32(2)),
                              ctypes.byref(ctypes.c_double(-1.0)), p_paths, p_origins,
                              ctypes.byref(status))
    assert status.value == 16 and origins.tolist() == [1, 0, 0, 4]


@requires("weakComponentsSparse", "dijkstraSparse")
@pytest.mark.parametrize("row_start, columns, n, source, code", [
    ([0, 1, 1], [1], -1, 1, 1),          # n < 0
    ([1, 1, 1], [1], 2, 1, 2),           # first offset not 0
    ([0, 1, 0], [1], 2, 1, 3),           # decreasing offsets
    ([0, 1, 1], [2], 2, 1, 4),           # a column outside 0 .. n-1
    ([0, 2, 2], [1, 1], 2, 1, 5),        # columns not strictly increasing
    ([0, 1, 1], [1], 2, 3, 6),           # source outside 1 .. n (dijkstraSparse only)
])
def test_sparse_exports_refuse_broken_rows_with_their_code(raw, row_start, columns, n, source,
                                                          code):
    (_, p_rows), (_, p_cols), (_, p_vals) = compressed_rows(row_start, columns,
                                                            [1.0] * len(columns))
    status = ctypes.c_int32(-1)
    paths, p_paths = doubles([7.0] * 6)
    raw.dijkstraSparse(p_rows, p_cols, p_vals, ctypes.byref(ctypes.c_int32(n)),
                       ctypes.byref(ctypes.c_int32(source)), p_paths, ctypes.byref(status))
    assert status.value == code and paths.tolist() == [7.0] * 6
    if code != 6:
        labels, p_labels = int32s([9, 9])
        raw.weakComponentsSparse(p_rows, p_cols, p_vals, ctypes.byref(ctypes.c_int32(n)),
                                 p_labels, ctypes.byref(status))
        assert status.value == code and labels.tolist() == [9, 9]


@requires("rand_hclust_condensed", "rand_hclust_seeded_status")
@pytest.mark.parametrize("n, expected_status", [(4, 0), (-1, 1), (46341, 17)])
def test_clustering_exports_with_a_status(raw, n, expected_status):
    # Two pairs kept apart by the marker -1: two clusters of two.
    pairs, p_pairs = doubles([1, -1, -1, -1, -1, 2])
    square = np.full((4, 4), -1.0)
    square[0, 1] = square[1, 0] = 1.0
    square[2, 3] = square[3, 2] = 2.0
    square_values, p_square = doubles(square.ravel())
    for export, p_values in (("rand_hclust_condensed", p_pairs), ("rand_hclust_seeded_status", p_square)):
        counts, p_counts = int32s([0, 0, 0, 0])
        status = ctypes.c_int32(-5)
        getattr(raw, export)(p_values, ctypes.byref(ctypes.c_int32(n)), ctypes.byref(ctypes.c_double(-1.0)),
                             p_counts, ctypes.byref(ctypes.c_int32(9)), ctypes.byref(status))
        assert status.value == expected_status, export
        assert counts.tolist() == ([0, 2, 0, 0] if expected_status == 0 else [0, 0, 0, 0]), export


@requires("solveAssignment")
def test_real_valued_assignment_through_raw(raw):
    # Rows 1 and 3 take columns 2 and 1 (1-based); row 2 is left out. A NaN
    # is refused with status 13 and the output is left as it was.
    for cells, expected_status, expected in [
            ([2.5, 0.5, 1.0, 4.0, 0.25, np.inf], 0, [2, 0, 1]),
            ([2.5, np.nan, 1.0, 4.0, 0.25, np.inf], 13, [-1, -1, -1])]:
        costs, p_costs = doubles(cells)
        columns, p_columns = int32s([-1, -1, -1])
        status = ctypes.c_int32(-5)
        raw.solveAssignment(p_costs, ctypes.byref(ctypes.c_int32(3)), ctypes.byref(ctypes.c_int32(2)),
                            ctypes.byref(ctypes.c_int32(0)), p_columns, ctypes.byref(status))
        assert status.value == expected_status and columns.tolist() == expected


@requires("getConnexStatus", "dijkstraStatus", "getOptAssignStatus")
def test_status_forms_of_the_dense_routines_through_raw(raw):
    adjacency, p_adjacency = doubles(chain())
    five = ctypes.byref(ctypes.c_int32(5))
    status = ctypes.c_int32(-5)
    labels, p_labels = int32s([0] * 5)
    raw.getConnexStatus(p_adjacency, five, ctypes.byref(ctypes.c_int32(1)), p_labels, ctypes.byref(status))
    assert status.value == 0 and labels.tolist() == [1, 1, 3, 3, 3]
    paths, p_paths = doubles([0.0] * 15)
    raw.dijkstraStatus(p_adjacency, five, ctypes.byref(ctypes.c_int32(3)), p_paths, ctypes.byref(status))
    # Unreached nodes get the library's unreached value, 1 + n times the
    # largest weight.
    assert status.value == 0 and paths[:5].tolist() == [6.0, 6.0, 0.0, 1.0, 2.0]
    raw.dijkstraStatus(p_adjacency, five, ctypes.byref(ctypes.c_int32(6)), p_paths, ctypes.byref(status))
    assert status.value == 6
    # Labels 1 and 2 of the first labeling are labels 2 and 1 of the second.
    a, p_a = int32s([1, 1, 2, 2])
    b, p_b = int32s([2, 2, 1, 1])
    match, p_match = int32s([9, 9])
    raw.getOptAssignStatus(p_a, p_b, ctypes.byref(ctypes.c_int32(2)), ctypes.byref(ctypes.c_int32(4)),
                           ctypes.byref(ctypes.c_int32(1)), p_match, ctypes.byref(status))
    assert status.value == 0 and match.tolist() == [1, 0]
    raw.getOptAssignStatus(p_a, p_b, ctypes.byref(ctypes.c_int32(46341)), ctypes.byref(ctypes.c_int32(4)),
                           ctypes.byref(ctypes.c_int32(1)), p_match, ctypes.byref(status))
    assert status.value == 17 and match.tolist() == [1, 0]


@requires("estimK_RML_index_size", "estimK_RML_index_build", "estimK_RML_index_rows")
def test_shared_index_through_raw(raw):
    # Four points on a line, nearest neighbour of rows 1 and 2 (0-based):
    # points 1 and 2 (1-based). A changed coordinate is another cloud.
    line, p_line = doubles([0.0, 1.0, 3.0, 7.0])
    no_weights, p_no_weights = doubles([-1.0])
    n, dim, k = (ctypes.byref(ctypes.c_int32(v)) for v in (4, 1, 1))
    status = ctypes.c_int32(-5)
    length = ctypes.c_double(0.0)
    raw.estimK_RML_index_size(n, dim, k, ctypes.byref(length), ctypes.byref(status))
    assert status.value == 0 and length.value >= 16
    index, p_index = doubles([0.0] * int(length.value))
    raw.estimK_RML_index_build(p_line, n, dim, k, ctypes.byref(ctypes.c_int32(1)), p_index,
                               ctypes.byref(length), ctypes.byref(status))
    assert status.value == 0
    moved, p_moved = doubles([0.0, 1.0, 3.0, 7.5])
    for points, expected_status, expected in [(p_line, 0, [1, 2]), (p_moved, 18, [0, 0])]:
        rows, p_rows = int32s([0, 0])
        raw.estimK_RML_index_rows(points, p_no_weights, n, dim, k, k, ctypes.byref(ctypes.c_double(0.0)),
                                  p_index, ctypes.byref(length), ctypes.byref(ctypes.c_int32(1)),
                                  ctypes.byref(ctypes.c_int32(2)), ctypes.byref(ctypes.c_int32(0)), p_rows,
                                  ctypes.byref(status))
        assert status.value == expected_status and rows.tolist() == expected
