list(APPEND QUORVEX_SOURCES
  src/graph/check_zero.cpp
  src/graph/sweep_labels.cpp
  src/graph/expand.cpp
  src/graph/propagate_labels.cpp
  src/graph/get_connex.cpp
  src/graph/dijkstra.cpp
  src/graph/c_api.cpp)
