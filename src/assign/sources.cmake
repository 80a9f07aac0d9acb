list(APPEND QUORVEX_SOURCES
  src/assign/hungarian.cpp
  src/assign/hungarian_solve.cpp
  src/assign/hungarian_root_minima.cpp
  src/assign/optimality_check.cpp
  src/assign/label_matching.cpp
  src/assign/c_api.cpp)
# The solver's inner scan (one reduced cost per column, tested in blocks) is
# worth vectorising; integer code only, so results do not change.
set_source_files_properties(src/assign/hungarian_solve.cpp src/assign/hungarian_root_minima.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<CONFIG:Release,RelWithDebInfo>:-O3>")
