# Solver and label matching; the solver's peer (SciPy) is timed by
# assign_vs_scipy.py, which drives assign_solve_file on the same matrices.
quorvex_add_bench(bench_assign assign_bench.cpp)
add_executable(assign_solve_file assign_solve_file.cpp)
target_link_libraries(assign_solve_file PRIVATE quorvex_core)
