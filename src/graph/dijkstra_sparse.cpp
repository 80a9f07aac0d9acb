// dijkstra on compressed rows, with a heap in place of the dense selection.
// The dense method settles, among the unsettled nodes whose distance is
// below U, the one of smallest (distance, position); the heap holds exactly
// those nodes under that order, so both settle the same nodes in the same
// order and relax the same edges with the same sums. A node's distance only
// enters the heap once it is below U, so U itself is formed first, from
// every stored entry, as the dense method forms it. A settled node is never
// improved again: a candidate w + d with w > 0 rounds to no less than d,
// which is no less than any distance settled before.
#include "graph/node_heap.h"
#include "graph/shortest_paths.h"
#include "graph/sparse_graph.h"

#include "bounds.h"
#include "quorvex.h"

namespace quorvex::graph {

namespace {

double largest_entry(const SparseGraph &g) {
    double max_w = 0.0;
    for (std::size_t e = 0, m = g.entries(); e < m; ++e)
        if (g.values[e] > max_w) max_w = g.values[e];
    return max_w;
}

}  // namespace

std::int32_t dijkstra_sparse(const SparseGraph &g, std::int32_t source, double *paths) {
    const std::size_t n = g.n;
    NodeHeap heap;
    if (!heap.obtain(n)) return QUORVEX_STATUS_OUT_OF_MEMORY;
    double *dist = paths;
    double *pred = paths + n;
    double *hops = paths + 2 * n;
    const double unreached = static_cast<double>(n) * largest_entry(g) + 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        dist[i] = unreached;
        pred[i] = 0.0;
        hops[i] = 0.0;
    }
    dist[source - 1] = 0.0;
    heap.lower(source - 1, 0.0);
    while (!heap.empty()) {
        const std::size_t c = static_cast<std::size_t>(heap.pop());
        const double dc = dist[c], pc = static_cast<double>(c + 1), hc = hops[c] + 1.0;
        for (std::size_t e = g.begin(c), end = g.end(c); e < end; ++e) {
            const double w = g.values[e];
            const double candidate = w + dc;
            const std::int32_t i = g.columns[e];
            if (!is_path_edge(w) || !(dist[i] > candidate)) continue;
            dist[i] = candidate;
            pred[i] = pc;
            hops[i] = hc;
            heap.lower(i, candidate);
        }
    }
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::graph
