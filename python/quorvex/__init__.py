"""NumPy front end of the quorvex library.

One function per host entry point; each checks and converts its arguments
and raises ValueError naming the argument before the library is called:

=========================  ================  ===================================
function                   alias             export
=========================  ================  ===================================
components                 get_connex        getConnex (sweep), weakComponentsSparse
propagation_labels                           getConnex, getConnexSparse (propagation)
shortest_paths                               dijkstra, dijkstraSparse
optimal_matching           get_opt_assign    getOptAssign
adaptive_neighbours        estim_k_rml       estimK_RML
cluster_size_histogram     rand_hclust       rand_hclust_seeded
=========================  ================  ===================================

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

``lib()`` (also ``quorvex.raw``) is the typed low-level handle on every
export, for callers who want the C ABI itself. The library is found
through the environment variable QUORVEX_LIBRARY (the file), then the copy
installed inside this package, then the build tree next to the package
(build/libquorvex.so), then the system's library path; it is loaded on
first use.

``__version__`` is this package's version, ``library_version`` that of the
library it was built with.
"""

from ._abi import EXPORTS, P_double, P_int32, PROTOTYPES, HungarianProblem
from ._loader import ENV_VARIABLE, Library, LibraryNotFoundError, candidates, lib, load_library
from .assign import matched_agreement, optimal_matching
from .cluster import cluster_size_histogram
from .graph import NO_PREDECESSOR, components, propagation_labels, shortest_paths
from ._version import __version__, library_version as _library_version
from .neighbours import adaptive_neighbours, neighbour_graph
from . import csgraph, optimize

get_connex = components
get_opt_assign = optimal_matching
estim_k_rml = adaptive_neighbours
rand_hclust = cluster_size_histogram
library_version = _library_version()

__all__ = [
    "EXPORTS", "PROTOTYPES", "P_double", "P_int32", "HungarianProblem",
    "ENV_VARIABLE", "Library", "LibraryNotFoundError", "candidates", "lib", "load_library",
    "__version__", "library_version", "NO_PREDECESSOR",
    "components", "propagation_labels", "shortest_paths", "optimal_matching", "matched_agreement",
    "adaptive_neighbours", "neighbour_graph", "cluster_size_histogram",
    "get_connex", "get_opt_assign", "estim_k_rml", "rand_hclust", "csgraph", "optimize",
]


def __getattr__(name):
    # quorvex.raw loads the library on first access, not at import.
    if name == "raw":
        return lib()
    raise AttributeError(f"module 'quorvex' has no attribute {name!r}")
