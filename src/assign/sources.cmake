# Each exported routine's core is in the file of its name (the solver's
# parts share its prefix); the C edges are in <topic>_api.cpp, next to the
# header of the topic.
list(APPEND QUORVEX_SOURCES
  src/assign/hungarian_init.cpp
  src/assign/hungarian_solve.cpp
  src/assign/hungarian_root_minima.cpp
  src/assign/hungarian_self_check.cpp
  src/assign/hungarian_free.cpp
  src/assign/get_opt_assign.cpp)
# Real-valued assignment of any shape (solveAssignment): it reports through
# its status alone, so its C edge is one of the ordinary sources.
list(APPEND QUORVEX_SOURCES
  src/assign/real_assignment_check.cpp
  src/assign/real_assignment_solve.cpp
  src/assign/real_assignment_api.cpp)
# The printing edges: the C entry points of the solver and of the label
# matching, and hungarian_report.cpp, which writes the out-of-memory line and
# ends the process on a failed self-check. They are the only code of the
# library that prints or exits; hosts that raise their own errors call the
# status forms instead.
list(APPEND QUORVEX_REPORTING_SOURCES
  src/assign/hungarian_api.cpp
  src/assign/label_matching_api.cpp
  src/assign/hungarian_report.cpp)
# The solvers' inner scans (one reduced cost per column) are worth -O3; the
# integer solver's results cannot change, and the real-valued one's do not
# either, since without -ffast-math no floating-point operation is
# reordered or contracted.
set_source_files_properties(src/assign/hungarian_solve.cpp src/assign/hungarian_root_minima.cpp
  src/assign/real_assignment_solve.cpp src/assign/real_assignment_check.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<CONFIG:Release,RelWithDebInfo>:-O3>")
# The status form of the label matching, which prints nothing: it is not
# one of the printing edges.
list(APPEND QUORVEX_SOURCES
  src/assign/label_matching_status_api.cpp)
