"""Shared fixtures: the library handle, seeded RNGs.

The suite runs against whichever quorvex package the interpreter imports:
the source tree (PYTHONPATH=python) or an installed one.
"""

import numpy as np
import pytest

import quorvex


def requires(*names):
    """Marks a test (a module through ``pytestmark``, a case through
    ``pytest.param(..., marks=...)``) as needing the named exports: with a
    library that lacks one, the test fails naming it. A skip would let a
    library that lost an export pass the suite."""
    return pytest.mark.requires_exports(*names)


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "requires_exports(*names): the test fails unless the library exports every name")


def pytest_runtest_setup(item):
    for mark in item.iter_markers("requires_exports"):
        try:
            missing = [name for name in mark.args if not quorvex.lib().has(name)]
        except quorvex.LibraryNotFoundError as error:
            pytest.fail(f"needs the quorvex library, which cannot be loaded: {error}", pytrace=False)
        if missing:
            pytest.fail(f"the quorvex library at {quorvex.lib().path} lacks {', '.join(missing)}, "
                        f"which this test needs", pytrace=False)


@pytest.fixture
def raw():
    return quorvex.lib()


@pytest.fixture(params=range(8))
def rng(request):
    """A seeded generator; the seed shows in the test id."""
    return np.random.default_rng(20260 + request.param)


def unchanged(*arrays):
    """Byte snapshots of input arrays, to compare after a call."""
    return [(array, array.tobytes()) for array in arrays]


def assert_unchanged(snapshots):
    for array, before in snapshots:
        assert array.tobytes() == before, "an input array was modified"


class SilentLibrary:
    """Stands in for the library when its calls return without writing their
    outputs, as every host entry point does when it cannot obtain its scratch
    storage."""

    def __getattr__(self, name):
        return lambda *arguments: None
