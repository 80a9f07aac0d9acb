quorvex_add_bench(bench_hclust ${CMAKE_CURRENT_LIST_DIR}/bench.cpp)
# The SciPy peer that bench_hclust runs beside each case.
target_compile_definitions(bench_hclust PRIVATE QUORVEX_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
