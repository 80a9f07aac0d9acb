quorvex_add_bench(bench_neighbours ${CMAKE_CURRENT_LIST_DIR}/bench.cpp)
