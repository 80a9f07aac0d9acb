"""NumPy front end of the quorvex library.

One function per host entry point; each checks and converts its arguments
and raises ValueError naming the argument before the library is called:

=========================  ===================================
function                   export
=========================  ===================================
components                 getConnex (sweep), weakComponentsSparse
propagation_labels         getConnex, getConnexSparse (propagation)
shortest_paths             dijkstra, dijkstraSparse
optimal_matching           getOptAssign
adaptive_neighbours        estimK_RML, estimK_RML_rows
cluster_size_histogram     rand_hclust_seeded
=========================  ===================================

The graph functions take dense arrays (the dense exports) and scipy.sparse
matrices (the compressed-row exports, without densifying).

Drop-ins with SciPy's signatures, built on the same exports:
``quorvex.csgraph.connected_components``, ``quorvex.csgraph.dijkstra`` and
``quorvex.optimize.linear_sum_assignment`` (hungarian_init/solve/free).
Each lists its differences from SciPy's function in its docstring.

Every node, point and label number taken and handed back is 0-based:
"no predecessor" is -9999 as in scipy.sparse.csgraph, neighbour rows are
padded with -1. ``quorvex.raw`` keeps the library's own numbering (1-based,
0 for "none").

``quorvex.raw`` is the typed low-level handle on every export, for callers
who want the C ABI itself; ``quorvex.lowlevel`` holds the rest of the ctypes
side (the prototypes, the pointer types, the ``HungarianProblem`` record,
where the library is looked for). The library is found
through the environment variable QUORVEX_LIBRARY (the file), then the copy
installed inside this package, then the build tree next to the package
(build/libquorvex.so), then the system's library path; it is loaded on
first use.

``__version__`` is this package's version, ``library_version`` that of the
library it was built with.

The names ``get_connex``, ``get_opt_assign``, ``estim_k_rml`` and
``rand_hclust`` are deprecated aliases of ``components``,
``optimal_matching``, ``adaptive_neighbours`` and
``cluster_size_histogram``: they warn (DeprecationWarning) and go in the
next major version.
"""

import warnings as _warnings

from .assign import matched_agreement, optimal_matching
from .cluster import cluster_size_histogram
from .graph import NO_PREDECESSOR, components, propagation_labels, shortest_paths
from ._version import __version__, library_version as _library_version
from .neighbours import adaptive_neighbours, neighbour_graph
from . import csgraph, lowlevel, optimize

library_version = _library_version()

__all__ = [
    "components", "propagation_labels", "shortest_paths", "NO_PREDECESSOR",
    "optimal_matching", "matched_agreement",
    "adaptive_neighbours", "neighbour_graph",
    "cluster_size_histogram",
    "library_version",
]

# Old names, each warning once per access, removed in the next major version.
_DEPRECATED_ALIASES = {
    "get_connex": "components",
    "get_opt_assign": "optimal_matching",
    "estim_k_rml": "adaptive_neighbours",
    "rand_hclust": "cluster_size_histogram",
}


def __getattr__(name):
    # quorvex.raw loads the library on first access, not at import.
    if name == "raw":
        return lowlevel.lib()
    if name in _DEPRECATED_ALIASES:
        current = _DEPRECATED_ALIASES[name]
        _warnings.warn(f"quorvex.{name} is deprecated and goes in the next major version; "
                       f"use quorvex.{current}", DeprecationWarning, stacklevel=2)
        return globals()[current]
    # The ctypes names stay reachable here for the callers that use them so;
    # quorvex.lowlevel is where they are documented.
    if name in lowlevel.__all__:
        return getattr(lowlevel, name)
    raise AttributeError(f"module 'quorvex' has no attribute {name!r}")


def __dir__():
    return sorted(set(__all__) | {"csgraph", "optimize", "lowlevel", "raw", "__version__"})
