quorvex_add_bench(bench_neighbours neighbours_bench.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/hclust.cmake)
