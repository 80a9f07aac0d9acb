"""Shared fixtures: the library handle, seeded RNGs.

The suite runs against whichever quorvex package the interpreter imports:
the source tree (PYTHONPATH=python) or an installed one.
"""

import numpy as np
import pytest

import quorvex


def lacking(*names):
    """Why the library cannot run the named exports yet, or None."""
    try:
        missing = [name for name in names if not quorvex.lib().has(name)]
    except quorvex.LibraryNotFoundError as error:
        return str(error)
    return f"library lacks {', '.join(missing)}" if missing else None


def requires(*names):
    """Skip a test while the library lacks one of the named exports."""
    reason = lacking(*names)
    return pytest.mark.skipif(reason is not None, reason=reason or "")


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
