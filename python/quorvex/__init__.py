"""NumPy front end of the quorvex library.

One function per host entry point; each checks and converts its arguments
and raises ValueError naming the argument before the library is called:

=========================  ================  ==========================
function                   alias             export
=========================  ================  ==========================
components                 get_connex        getConnex
shortest_paths             dijkstra          dijkstra
optimal_matching           get_opt_assign    getOptAssign
adaptive_neighbours        estim_k_rml       estimK_RML
cluster_size_histogram     rand_hclust       rand_hclust_seeded
=========================  ================  ==========================

Numbers handed back follow the library: component labels, predecessors and
neighbours are 1-based with 0 meaning "no node"; matches are 0-based.

``lib()`` (also ``quorvex.raw``) is the typed low-level handle on all 15
exports, for callers who want the C ABI itself. The library is found
through the environment variable QUORVEX_LIBRARY (the file), then the build
tree next to this package (build/libquorvex.so), then the system's library
path; it is loaded on first use.
"""

from ._abi import EXPORTS, P_double, P_int32, PROTOTYPES, HungarianProblem
from ._loader import ENV_VARIABLE, Library, LibraryNotFoundError, candidates, lib, load_library
from .assign import matched_agreement, optimal_matching
from .cluster import cluster_size_histogram
from .graph import components, shortest_paths
from .neighbours import adaptive_neighbours, neighbour_graph

get_connex = components
dijkstra = shortest_paths
get_opt_assign = optimal_matching
estim_k_rml = adaptive_neighbours
rand_hclust = cluster_size_histogram

__all__ = [
    "EXPORTS", "PROTOTYPES", "P_double", "P_int32", "HungarianProblem",
    "ENV_VARIABLE", "Library", "LibraryNotFoundError", "candidates", "lib", "load_library",
    "components", "shortest_paths", "optimal_matching", "matched_agreement",
    "adaptive_neighbours", "neighbour_graph", "cluster_size_histogram",
    "get_connex", "dijkstra", "get_opt_assign", "estim_k_rml", "rand_hclust",
]


def __getattr__(name):
    # quorvex.raw loads the library on first access, not at import.
    if name == "raw":
        return lib()
    raise AttributeError(f"module 'quorvex' has no attribute {name!r}")
