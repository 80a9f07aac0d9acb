"""Progress of a long call on standard error: a tqdm bar when tqdm is
installed, otherwise one counter line rewritten in place."""

from __future__ import annotations

import sys
import time

import numpy as np

# The counter line is rewritten at most this often, and at the end.
_PLAIN_INTERVAL = 0.2


class Progress:
    """Counts finished steps of ``total``; silent unless ``enabled``.

    Only the calling thread advances it, so it needs no lock.
    """

    def __init__(self, total: int, description: str, unit: str, enabled: bool):
        self._total = total
        self._done = 0
        self._bar = None
        self._plain = False
        self._description = description
        self._unit = unit
        self._shown = 0.0
        if not enabled or total == 0:
            return
        try:
            from tqdm import tqdm
        except ImportError:
            self._plain = True
            self._show(force=True)
        else:
            self._bar = tqdm(total=total, desc=description, unit=unit, file=sys.stderr)

    @property
    def enabled(self) -> bool:
        return self._bar is not None or self._plain

    def advance(self, steps: int = 1) -> None:
        self._done += steps
        if self._bar is not None:
            self._bar.update(steps)
        elif self._plain:
            self._show(force=self._done >= self._total)

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()
            self._bar = None
        elif self._plain:
            self._show(force=True)
            sys.stderr.write("\n")
            sys.stderr.flush()
            self._plain = False

    def _show(self, force: bool) -> None:
        now = time.monotonic()
        if not force and now - self._shown < _PLAIN_INTERVAL:
            return
        self._shown = now
        sys.stderr.write(f"\r{self._description}: {self._done}/{self._total} {self._unit}")
        sys.stderr.flush()

    def __enter__(self) -> Progress:
        return self

    def __exit__(self, *exception) -> None:
        self.close()


def flag(value: object) -> bool:
    """``progress`` as a bool; anything but True and False is refused."""
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    raise ValueError(f"progress must be True or False, got {value!r}")
