"""The Dask backend: under ``joblib.parallel_backend("dask")`` the blocks
of adaptive_neighbours and the sources of shortest_paths and
csgraph.dijkstra run on the workers of a LocalCluster, with the same
result as one local call."""

import os
import sys
from pathlib import Path

import numpy as np
import pytest

import quorvex
from quorvex import csgraph
from conftest import requires

PACKAGE_PARENT = str(Path(quorvex.__file__).resolve().parents[1])

pytestmark = [
    # Debian's tornado under distributed 2022.12
    pytest.mark.filterwarnings("ignore::DeprecationWarning"),
]


@pytest.fixture(scope="module")
def cluster():
    joblib = pytest.importorskip("joblib")
    distributed = pytest.importorskip("distributed")
    # The workers are processes of their own: they import this package and
    # load the same library.
    saved = {name: os.environ.get(name) for name in ("PYTHONPATH", "QUORVEX_LIBRARY")}
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [PACKAGE_PARENT, saved["PYTHONPATH"]]))
    os.environ["QUORVEX_LIBRARY"] = quorvex.lib().path
    try:
        with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                      host="127.0.0.1", dashboard_address=None) as local, \
                distributed.Client(local) as client:
            yield joblib, client
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def reached_workers(client, module):
    ran = client.run(lambda: module in sys.modules)
    return len(ran) == 2 and all(ran.values())


RNG = np.random.default_rng(35)


@requires("estimK_RML_index_rows")
@pytest.mark.parametrize("points, weights", [
    (RNG.uniform(size=(3000, 2)), None),           # the tree
    (RNG.normal(size=(300, 12)), None),            # the scan
    (RNG.uniform(size=(200, 3)), RNG.uniform(size=(200, 200))),
], ids=["tree", "scan", "weights"])
def test_adaptive_neighbours_on_dask_equal_the_local_call(cluster, points, weights):
    joblib, client = cluster
    local = quorvex.adaptive_neighbours(points, 3, 10, 0.1, weights=weights)
    with joblib.parallel_backend("dask"):
        on_dask = quorvex.adaptive_neighbours(points, 3, 10, 0.1, weights=weights, n_jobs=-1)
    assert np.array_equal(on_dask, local)
    assert reached_workers(client, "quorvex.neighbours")


def test_shortest_paths_on_dask_equal_the_local_call(cluster):
    joblib, client = cluster
    weights = RNG.uniform(size=(60, 60)) * (RNG.uniform(size=(60, 60)) < 0.1)
    sparse = pytest.importorskip("scipy.sparse")
    graph = sparse.csr_array(weights)
    sources = np.arange(0, 60, 3)
    local = [quorvex.shortest_paths(weights, sources), quorvex.shortest_paths(graph, sources),
             csgraph.dijkstra(weights, indices=sources, return_predecessors=True),
             csgraph.dijkstra(graph, indices=sources, return_predecessors=True)]
    with joblib.parallel_backend("dask"):
        on_dask = [quorvex.shortest_paths(weights, sources, n_jobs=-1),
                   quorvex.shortest_paths(graph, sources, n_jobs=-1),
                   csgraph.dijkstra(weights, indices=sources, return_predecessors=True, n_jobs=-1),
                   csgraph.dijkstra(graph, indices=sources, return_predecessors=True, n_jobs=-1)]
    for got, expected in zip(on_dask, local):
        got = got if isinstance(got, tuple) else (got,)
        expected = expected if isinstance(expected, tuple) else (expected,)
        for a, b in zip(got, expected):
            assert np.array_equal(np.asarray(a), np.asarray(b), equal_nan=True)
    assert reached_workers(client, "quorvex.graph")
