"""Compressed rows whose arrays were changed after the matrix was built:
every function that reads a sparse graph refuses them with a ValueError
before SciPy or the library reads past an array."""

import numpy as np
import pytest

import quorvex
from quorvex import csgraph

sparse = pytest.importorskip("scipy.sparse")


def _graph():
    m = sparse.csr_matrix(np.array([[0, 1, 0], [1, 0, 2], [0, 2, 0]], dtype=float))
    m.has_sorted_indices = True
    return m


def _tampered(change):
    m = _graph()
    change(m)
    return m


def _shorter(part):
    def change(m):
        setattr(m, part, getattr(m, part)[:-1].copy())
    return change


def _set(index, value):
    def change(m):
        m.indptr = m.indptr.copy()
        m.indptr[index] = value
    return change


def _column(value):
    def change(m):
        m.indices = m.indices.copy()
        m.indices[0] = value
    return change


TAMPERED = {
    "indptr past indices and data": (_set(-1, 5), "past the 4 entries"),
    "indices shorter than indptr says": (_shorter("indices"), "past the 3 entries of [a-z]+\\.indices"),
    "data shorter than indptr says": (_shorter("data"), "past the 3 entries of [a-z]+\\.data"),
    "indptr not from 0": (_set(0, 1), "must start at 0"),
    "indptr decreasing": (_set(2, 0), "must not decrease"),
    "indptr too short": (lambda m: setattr(m, "indptr", m.indptr[:-1].copy()), "n \\+ 1 = 4 offsets"),
    "column past n": (_column(7), "columns in 0..2"),
    "negative column": (_column(-1), "columns in 0..2"),
}

CALLS = {
    "components": lambda g: quorvex.components(g),
    "propagation_labels": lambda g: quorvex.propagation_labels(g),
    "shortest_paths": lambda g: quorvex.shortest_paths(g, 0),
    "csgraph.connected_components": lambda g: csgraph.connected_components(g),
    "csgraph.dijkstra": lambda g: csgraph.dijkstra(g, indices=0),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
@pytest.mark.parametrize("change, message", TAMPERED.values(), ids=TAMPERED.keys())
def test_tampered_rows_are_refused_naming_the_array(call, change, message):
    m = _tampered(change)
    with pytest.raises(ValueError, match=message):
        call(m)


@pytest.mark.parametrize("change, message", TAMPERED.values(), ids=TAMPERED.keys())
def test_tampered_columns_are_refused_too(change, message):
    # The same arrays in a CSC matrix, which SciPy's conversion reads.
    csc = _graph().tocsc()
    change(csc)
    with pytest.raises(ValueError, match=message):
        quorvex.components(csc)


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_the_untampered_graph_still_passes(call):
    call(_graph())
