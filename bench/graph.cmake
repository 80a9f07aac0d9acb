quorvex_add_bench(graph_bench graph_bench.cpp)
