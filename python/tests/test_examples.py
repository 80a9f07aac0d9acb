"""The examples in the docstrings run as written."""

import doctest
from pathlib import Path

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


MANUAL = Path(__file__).resolve().parents[2] / "docs" / "python.md"


def manual_sessions():
    """The ```pycon blocks of docs/python.md, each with its first line."""
    blocks, inside = [], None
    for number, line in enumerate(MANUAL.read_text().splitlines(), 1):
        if inside is None and line.strip() == "```pycon":
            inside = (number + 1, [])
        elif inside is not None and line.strip() == "```":
            blocks.append((inside[0], "\n".join(inside[1]) + "\n"))
            inside = None
        elif inside is not None:
            inside[1].append(line)
    return blocks


@pytest.mark.skipif(not MANUAL.exists(), reason="no docs/python.md beside the tests")
@requires("getConnex", "dijkstra", "getOptAssign", "estimK_RML", "rand_hclust_seeded",
          "dijkstraSparse", "hungarian_init")
def test_the_manual_sessions_print_what_they_show():
    sessions = manual_sessions()
    assert sessions, "docs/python.md has no ```pycon block"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for first_line, text in sessions:
        test = parser.get_doctest(text, {}, f"docs/python.md:{first_line}", str(MANUAL), first_line)
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
