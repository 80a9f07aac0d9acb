# Solver and label matching; the solver's peer (SciPy) is timed by
# solver_vs_scipy.py, which drives assign_solve_file on the same matrices.
quorvex_add_bench(bench_assign ${CMAKE_CURRENT_LIST_DIR}/bench.cpp)
add_executable(assign_solve_file ${CMAKE_CURRENT_LIST_DIR}/solve_file.cpp)
target_link_libraries(assign_solve_file PRIVATE quorvex_core)
