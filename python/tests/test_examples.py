"""The examples in the docstrings run as written."""

import doctest

import pytest

from conftest import requires
from quorvex import _loader, assign, cluster, csgraph, graph, neighbours, optimize


@pytest.mark.parametrize("module", [
    # The exports each module's examples call, so that a library lacking
    # one fails here naming it rather than as a doctest's garbled output.
    pytest.param(_loader, marks=requires("checkZero", "dijkstra")),
    pytest.param(graph, marks=requires("getConnex", "dijkstra")),
    pytest.param(assign, marks=requires("getOptAssign")),
    pytest.param(neighbours, marks=requires("estimK_RML")),
    pytest.param(cluster, marks=requires("rand_hclust_seeded")),
    pytest.param(csgraph, marks=requires("weakComponentsSparse", "dijkstra")),
    pytest.param(optimize, marks=requires("hungarian_init", "hungarian_solve", "hungarian_free")),
], ids=lambda module: module.__name__)
def test_docstring_examples(module):
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0
