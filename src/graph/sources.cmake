list(APPEND QUORVEX_SOURCES
  src/graph/check_zero.cpp
  src/graph/sweep_labels.cpp
  src/graph/expand.cpp
  src/graph/propagate_labels.cpp
  src/graph/get_connex.cpp
  src/graph/dijkstra.cpp
  src/graph/c_api.cpp)
list(APPEND QUORVEX_EXPORTS
  getConnex
  checkZero
  weakConnexSym
  expand
  weakConnexAssym
  dijkstra)
# The four-lane vectors of graph/lanes.h live in inline helpers and never
# cross a function boundary of the library, so GCC's note that such vectors
# are passed differently with and without AVX does not concern them.
set_source_files_properties(
  src/graph/sweep_labels.cpp
  src/graph/dijkstra.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-psabi)
