# Each exported routine's core is in the file of its name (the solver's
# parts share its prefix); the C edges are in <topic>_api.cpp, next to the
# header of the topic.
list(APPEND QUORVEX_SOURCES
  src/assign/hungarian_init.cpp
  src/assign/hungarian_solve.cpp
  src/assign/hungarian_root_minima.cpp
  src/assign/hungarian_self_check.cpp
  src/assign/hungarian_free.cpp
  src/assign/hungarian_api.cpp
  src/assign/get_opt_assign.cpp
  src/assign/label_matching_api.cpp)
# The solver's inner scan (one reduced cost per column, tested in blocks) is
# worth vectorising; integer code only, so results do not change.
set_source_files_properties(src/assign/hungarian_solve.cpp src/assign/hungarian_root_minima.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<CONFIG:Release,RelWithDebInfo>:-O3>")
