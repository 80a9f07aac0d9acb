quorvex_add_bench(bench_graph ${CMAKE_CURRENT_LIST_DIR}/bench.cpp)
