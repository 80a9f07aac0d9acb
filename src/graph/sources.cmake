# Each exported routine's core is in the file of its name; the C edges are
# in <topic>_api.cpp, next to the header of the topic.
list(APPEND QUORVEX_SOURCES
  src/graph/check_zero.cpp
  src/graph/weak_connex_sym.cpp
  src/graph/expand.cpp
  src/graph/propagation_classes.cpp
  src/graph/weak_connex_assym.cpp
  src/graph/get_connex.cpp
  src/graph/components_api.cpp
  src/graph/dijkstra.cpp
  src/graph/shortest_paths_api.cpp
  src/graph/sparse_rows_check.cpp
  src/graph/components_sparse.cpp
  src/graph/dijkstra_sparse.cpp
  src/graph/strong_components_sparse.cpp
  src/graph/sparse_graphs_api.cpp)
# The status forms of the dense routines.
list(APPEND QUORVEX_SOURCES
  src/graph/dense_status_api.cpp)
