// Plain transcriptions of the graph procedures read straight from compressed
// rows, for graphs too large for the dense form: sweeps repeated until one
// labels nothing, passes of the propagation step repeated until one changes
// nothing, and Dijkstra's method selecting by a scan of every node.
#pragma once

#include "sparse_rows.h"
#include "strong_components_oracle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::oracle {

using quorvex::test::Csr;

inline std::vector<std::int32_t> sweep_labels(const Csr &g) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    // `swept` marks nodes whose row has been read. One reading is enough, since a label once given
    // is never changed.
    std::vector<std::int32_t> labels(n, 0), swept(n, 0);
    // `a` is always the lowest unlabelled node; its 1-based position becomes the label of all it
    // reaches.
    for (std::size_t a = 0; a < n;) {
        const std::int32_t mark = static_cast<std::int32_t>(a + 1);
        labels[a] = mark;
        // A pass moves upwards, so a node labelled behind the current position waits for the next
        // pass: with 0 -> 3 and 3 -> 1, row 3 labels node 1 after t has passed it.
        for (bool labelled = true; labelled;) {
            labelled = false;
            for (std::size_t t = a; t < n; ++t) {
                if (labels[t] != mark || swept[t]) continue;
                for (std::int32_t e = g.rowStart[t]; e < g.rowStart[t + 1]; ++e) {
                    const std::size_t i = static_cast<std::size_t>(g.columns[e]);
                    // Nodes that already have a label keep it, so on a directed graph a node
                    // belongs to the first start that reaches it. NaN differs from 0.0 and counts
                    // as an edge.
                    if (i > a && labels[i] == 0 && g.values[e] != 0.0) {
                        labels[i] = mark;
                        labelled = true;
                    }
                }
                swept[t] = 1;
            }
        }
        while (a < n && labels[a] != 0) ++a;
    }
    return labels;
}

inline std::vector<std::int32_t> propagation_labels(const Csr &g) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    std::vector<std::int32_t> labels(n);
    for (std::size_t i = 0; i < n; ++i) labels[i] = static_cast<std::int32_t>(i + 1);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t a = 0; a < n; ++a) {
            // The smallest label among the node and the targets of its nonzero entries.
            std::int32_t m = labels[a];
            for (std::int32_t e = g.rowStart[a]; e < g.rowStart[a + 1]; ++e)
                if (g.values[e] != 0.0 && labels[static_cast<std::size_t>(g.columns[e])] < m)
                    m = labels[static_cast<std::size_t>(g.columns[e])];
            // The minimum goes to the targets, and to node a itself only through a self-loop, so
            // direction matters: 0 -> 1 alone gives labels {1, 1}, 1 -> 0 alone leaves {1, 2}. No
            // target is below m, so labels only fall and the passes come to an end.
            for (std::int32_t e = g.rowStart[a]; e < g.rowStart[a + 1]; ++e) {
                std::int32_t &l = labels[static_cast<std::size_t>(g.columns[e])];
                if (g.values[e] != 0.0 && l != m) {
                    l = m;
                    changed = true;
                }
            }
        }
    }
    return labels;
}

// paths (3n reals) for source in 1..n.
inline std::vector<double> dijkstra(const Csr &g, std::int32_t source) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    double max_w = 0.0;
    for (double w : g.values)
        if (w > max_w) max_w = w;
    // Above any shortest path, which has at most n - 1 edges of at most max_w each. Without a
    // positive entry it is 1.
    const double unreached = static_cast<double>(n) * max_w + 1.0;
    std::vector<double> dist(n, unreached), pred(n, 0.0), count(n, 0.0);
    std::vector<bool> settled(n, false);
    dist[static_cast<std::size_t>(source - 1)] = 0.0;
    for (;;) {
        // Starting from the unreached value with a strict comparison means that unreached nodes
        // are never chosen and that the lowest position wins a tie.
        double best = unreached;
        std::size_t c = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!settled[i] && dist[i] < best) {
                best = dist[i];
                c = i;
            }
        if (best == unreached) break;
        settled[c] = true;
        for (std::int32_t e = g.rowStart[c]; e < g.rowStart[c + 1]; ++e) {
            const double w = g.values[e];
            const std::size_t i = static_cast<std::size_t>(g.columns[e]);
            // Strict again, so of several equal paths the first one found stays. NaN, zero and
            // negative entries fail w > 0. Settled nodes need no test: their distance is at most
            // dist[c], and adding w > 0 cannot improve on it.
            if (w > 0 && dist[i] > w + dist[c]) {
                dist[i] = w + dist[c];
                pred[i] = static_cast<double>(c + 1);
                count[i] = count[c] + 1.0;
            }
        }
    }
    // The layout compared with the routines: n distances, n predecessors, n edge counts.
    std::vector<double> paths(dist);
    paths.insert(paths.end(), pred.begin(), pred.end());
    paths.insert(paths.end(), count.begin(), count.end());
    return paths;
}

}  // namespace quorvex::oracle

namespace quorvex::oracle {

// The strong labels of strong_components_oracle.h, read from `g`.
inline std::vector<std::int32_t> strong_labels(const Csr &g) {
    // Passes the rows on as plain pointers, which selects the overload taking a size and arrays.
    return strong_labels(static_cast<std::size_t>(g.n), g.rowStart.data(), g.cols(), g.vals());
}

// Several sources: each node's smallest distance over the single-source
// runs of `sources` (1-based), the unreached value where none reaches it.
inline std::vector<double> nearest_source_distances(const Csr &g, const std::vector<std::int32_t> &sources) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    double max_w = 0.0;
    for (double w : g.values)
        if (w > max_w) max_w = w;
    const double unreached = static_cast<double>(n) * max_w + 1.0;
    // The same unreached value as in each single run, so a node no source reaches, or every node
    // when `sources` is empty, keeps it.
    std::vector<double> best(n, unreached);
    for (std::int32_t s : sources) {
        const std::vector<double> one = dijkstra(g, s);
        for (std::size_t i = 0; i < n; ++i)
            if (one[i] < best[i]) best[i] = one[i];
    }
    return best;
}

}  // namespace quorvex::oracle
