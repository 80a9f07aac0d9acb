list(APPEND QUORVEX_SOURCES
  src/assign/hungarian.cpp
  src/assign/hungarian_solve.cpp
  src/assign/optimality_check.cpp
  src/assign/label_matching.cpp
  src/assign/c_api.cpp)
list(APPEND QUORVEX_EXPORTS
  getOptAssign
  hungarian_free
  hungarian_init
  hungarian_solve)
