quorvex_add_bench(bench_hclust hclust_bench.cpp)
target_compile_definitions(bench_hclust PRIVATE QUORVEX_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
