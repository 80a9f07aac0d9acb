// dijkstra on compressed rows, with a heap in place of the dense selection.
// The dense method settles, among the unsettled nodes whose distance is
// below U, the one of smallest (distance, position); the heap holds exactly
// those nodes under that order, so both settle the same nodes in the same
// order and relax the same edges with the same sums. A node's distance only
// enters the heap once it is below U, so U itself is formed first, from
// every stored entry, as the dense method forms it. A settled node is never
// improved again: a candidate w + d with w > 0 rounds to no less than d,
// which is no less than any distance settled before. So a node's last
// improvement is its final one: its predecessor is the node that made it,
// and its edge count that node's count + 1, both written when it is settled.
//
// Several sources all start at distance 0 and are settled first, in position
// order; no other node reaches 0, since w + d >= w > 0. Their origin is
// themselves, and every other node takes the origin of the node that made
// its last improvement, so origins follow the predecessors.
//
// A candidate beyond the limit is dropped instead of entering the heap. The
// nodes within the limit come first in the unlimited run's settling order
// (their keys are the smallest), and the improvements among them are the
// same in both runs, since a dropped candidate is one the unlimited run
// makes only to a node farther than the limit, or one that a later, smaller
// candidate of the same node overrides; so the limited run is the unlimited
// run's first part, and the heap empties when that part is done.
#include "graph/node_heap.h"
#include "graph/shortest_paths.h"
#include "graph/sparse_graph.h"

#include "bounds.h"
#include "quorvex.h"

namespace quorvex::graph {

std::int32_t dijkstra_sparse(const SparseGraph &g, double largest, Sources sources, double limit, double *paths,
                             std::int32_t *origins) {
    const std::size_t n = g.n;
    NodeHeap heap;
    if (!heap.obtain(n)) return QUORVEX_STATUS_OUT_OF_MEMORY;
    double *dist = paths;
    double *pred = paths + n;
    double *hops = paths + 2 * n;
    const double unreached = static_cast<double>(n) * largest + 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        dist[i] = unreached;
        pred[i] = 0.0;
        hops[i] = 0.0;
    }
    if (origins)
        for (std::size_t i = 0; i < n; ++i) origins[i] = 0;
    for (std::size_t k = 0; k < sources.count; ++k) {
        const std::int32_t s = sources.nodes[k] - 1;
        dist[s] = 0.0;
        // A source is its own `via`, which no other node can be: a node
        // improved by itself would have to beat its own settled distance.
        heap.lower(s, 0.0, s);
    }
    while (!heap.empty()) {
        const NodeHeap::Slot settled = heap.pop();
        if (!heap.empty()) __builtin_prefetch(g.rowStart + heap.first());
        const std::size_t c = static_cast<std::size_t>(settled.node);
        if (settled.via != settled.node) {
            const std::size_t via = static_cast<std::size_t>(settled.via);
            pred[c] = static_cast<double>(via + 1);
            hops[c] = hops[via] + 1.0;
            if (origins) origins[c] = origins[via];
        } else if (origins) {
            origins[c] = settled.node + 1;
        }
        const double dc = dist[c];
        const std::size_t begin = g.begin(c), end = g.end(c);
        // The row's targets are scattered over the node arrays: asking for
        // all of their lines at once lets the misses overlap.
        for (std::size_t e = begin; e < end; ++e) {
            __builtin_prefetch(dist + g.columns[e]);
            heap.prefetch(g.columns[e]);
        }
        for (std::size_t e = begin; e < end; ++e) {
            const double w = g.values[e];
            const double candidate = w + dc;
            const std::int32_t i = g.columns[e];
            if (!is_path_edge(w) || !(dist[i] > candidate) || !(candidate <= limit)) continue;
            dist[i] = candidate;
            heap.lower(i, candidate, settled.node);
        }
    }
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::graph
