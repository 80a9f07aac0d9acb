quorvex_add_bench(bench_graph graph_bench.cpp)
