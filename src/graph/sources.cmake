list(APPEND QUORVEX_SOURCES
  src/graph/check_zero.cpp
  src/graph/c_api.cpp)
list(APPEND QUORVEX_EXPORTS
  checkZero)
