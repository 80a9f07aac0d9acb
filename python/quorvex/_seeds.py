"""The int32 seeds of repeated runs, drawn from a NumPy-style random_state."""

import operator

import numpy as np

_ACCEPTED = "None, an int, a numpy.random.SeedSequence or a numpy.random.Generator"


def run_seeds(random_state, repeats):
    """``repeats`` int32 seeds, one per run, from ``random_state``.

    None draws fresh entropy from the operating system (never the clock); an
    int or a SeedSequence gives ``generate_state(repeats, uint32)`` of the
    SeedSequence, whose first words do not depend on ``repeats``; a Generator
    gives ``integers(0, 2**32, size=repeats, dtype=uint32)`` and advances.
    Each word is read as a two's-complement int32.
    """
    if isinstance(random_state, np.random.Generator):
        words = random_state.integers(0, 2**32, size=repeats, dtype=np.uint32)
    else:
        words = _sequence(random_state).generate_state(repeats, dtype=np.uint32)
    return words.view(np.int32)


def _sequence(random_state):
    if random_state is None:
        return np.random.SeedSequence()
    if isinstance(random_state, np.random.SeedSequence):
        return random_state
    if not isinstance(random_state, (bool, np.bool_)):
        try:
            value = operator.index(random_state)
        except TypeError:
            pass
        else:
            if value < 0:
                raise ValueError(f"random_state must be a non-negative int, got {value}")
            return np.random.SeedSequence(value)
    raise TypeError(f"random_state must be {_ACCEPTED}, got {type(random_state).__name__}")
