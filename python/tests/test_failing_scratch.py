"""Each function with every scratch request of the library failed in turn.

The calls run against the copy of the library that the test build puts
next to libquorvex.so, libquorvex_failing_scratch.so, whose requests fail
on demand: each such call raises MemoryError and returns nothing, and the
same call with every request granted still gives its answer.
"""

import ctypes
import os

import numpy as np
import pytest

import quorvex
from quorvex import _loader, _sparse_graph, assign, cluster, graph, neighbours, optimize

_MODULES = (_sparse_graph, assign, cluster, graph, neighbours, optimize)


@pytest.fixture
def failing(monkeypatch):
    """A function that sets the grants and answers the requests made."""
    path = os.path.join(os.path.dirname(os.path.abspath(quorvex.lib().path)),
                        "libquorvex_failing_scratch.so")
    if not os.path.exists(path):
        pytest.skip("no libquorvex_failing_scratch.so beside the library (a test build makes it)")
    cdll = ctypes.CDLL(path)
    control = cdll.quorvex_scratch_failure
    control.argtypes, control.restype = [ctypes.c_long], ctypes.c_long
    library = _loader.Library(cdll, path)
    for module in _MODULES:
        monkeypatch.setattr(module, "lib", lambda: library)
    yield control
    control(-1)


def _directed():
    return np.array([[0, 2, 0, 0], [0, 0, 3, 0], [1, 0, 0, 4], [0, 0, 0, 0]], dtype=float)


def _sparse(matrix):
    sparse = pytest.importorskip("scipy.sparse")
    return sparse.csr_matrix(matrix)


_CLOUD = np.array([[0, 0], [1, 1], [3, 0], [6, 2], [10, 5]], dtype=float)

CALLS = {
    "components": lambda: quorvex.components(_directed()),
    "components, sparse": lambda: quorvex.components(_sparse(_directed())),
    "propagation_labels": lambda: quorvex.propagation_labels(_directed()),
    "propagation_labels, sparse": lambda: quorvex.propagation_labels(_sparse(_directed())),
    "shortest_paths": lambda: quorvex.shortest_paths(_directed(), [0, 2]),
    "shortest_paths, sparse": lambda: quorvex.shortest_paths(_sparse(_directed()), [0, 2]),
    "optimal_matching": lambda: quorvex.optimal_matching([1, 1, 2, 3], ["b", "b", "a", "c"]),
    "linear_sum_assignment": lambda: optimize.linear_sum_assignment(
        np.array([[4, 1, 3], [2, 0, 5], [3, 2, 2]])),
    "adaptive_neighbours": lambda: quorvex.adaptive_neighbours(_CLOUD, 1, 3),
    "cluster_size_histogram": lambda: quorvex.cluster_size_histogram(
        np.abs(np.subtract.outer([1.0, 2, 4, 8, 9], [1.0, 2, 4, 8, 9])), random_state=7),
    "csgraph.connected_components": lambda: quorvex.csgraph.connected_components(_directed()),
    "csgraph.dijkstra": lambda: quorvex.csgraph.dijkstra(_directed(), indices=0),
}


def _same(a, b):
    if isinstance(a, tuple):
        return len(a) == len(b) and all(_same(x, y) for x, y in zip(a, b))
    if isinstance(a, np.ndarray):
        return np.array_equal(a, b, equal_nan=a.dtype.kind == "f")
    return a == b


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_every_failed_scratch_request_raises_memory_error(failing, call):
    failing(-1)
    answer = call()
    requests = failing(-1)
    assert requests > 0, "the call made no scratch request that could be failed"
    for granted in range(requests):
        failing(granted)
        got = None
        with pytest.raises(MemoryError):
            got = call()
        failing(-1)
        assert got is None, f"request {granted + 1} of {requests} refused, yet a value came back"
    assert _same(call(), answer)
