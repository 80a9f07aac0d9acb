"""The examples in the docstrings run as written."""

import doctest

import pytest

from conftest import lacking
from quorvex import _loader, assign, cluster, csgraph, graph, neighbours, optimize


@pytest.mark.parametrize("module, exports", [
    (_loader, ["checkZero"]),
    (graph, ["getConnex", "dijkstra"]),
    (assign, ["getOptAssign"]),
    (neighbours, ["estimK_RML"]),
    (cluster, ["rand_hclust"]),
    (csgraph, ["weakComponentsSparse", "dijkstraSparse"]),
    (optimize, ["hungarian_init", "hungarian_solve", "hungarian_free"]),
], ids=lambda v: getattr(v, "__name__", ""))
def test_docstring_examples(module, exports):
    reason = lacking(*exports)
    if reason:
        pytest.skip(reason)
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0
