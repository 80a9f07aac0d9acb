// Component labelling on compressed rows. Each method reads every stored
// entry a bounded number of times, so the work is O(n + m) (union-find
// steps aside, which grow like the inverse Ackermann function).
#include "graph/components.h"
#include "graph/propagation_classes.h"
#include "graph/sparse_graph.h"

#include "bounds.h"
#include "quorvex.h"
#include "scratch.h"

#include <algorithm>

namespace quorvex::graph {

namespace {

// The sweep method's component of a seed a is the least set holding a and
// every still unlabelled i with (t, i) an edge for some t in the set: the
// sweeps stop only when a whole sweep labels nothing, so every row of the
// set has been used. Nodes before a are all labelled when a is the seed, so
// "unlabelled" alone also keeps the method's "later columns only". A
// breadth-first search from the seed reaches the same set and uses each row
// once; the queue keeps the rows to come in view, so their storage is asked
// for ahead of use.
std::int32_t sweep(const SparseGraph &g, std::int32_t *labels) {
    const std::size_t n = g.n;
    auto queue = try_scratch_for_overwrite<std::int32_t>(n);
    if (!queue) return QUORVEX_STATUS_OUT_OF_MEMORY;
    std::fill(labels, labels + n, 0);
    constexpr std::size_t kAhead = 4;
    for (std::size_t seed = 0; seed < n;) {
        const std::int32_t mark = static_cast<std::int32_t>(seed + 1);
        labels[seed] = mark;
        std::size_t head = 0, tail = 0;
        queue[tail++] = static_cast<std::int32_t>(seed);
        while (head < tail) {
            if (head + kAhead < tail) {
                const std::size_t ahead = static_cast<std::size_t>(queue[head + kAhead]);
                __builtin_prefetch(g.columns + g.begin(ahead));
                __builtin_prefetch(g.values + g.begin(ahead));
            }
            const std::size_t t = static_cast<std::size_t>(queue[head++]);
            const std::size_t begin = g.begin(t), end = g.end(t);
            for (std::size_t e = begin; e < end; ++e) __builtin_prefetch(labels + g.columns[e]);
            for (std::size_t e = begin; e < end; ++e) {
                const std::int32_t i = g.columns[e];
                if (labels[i] != 0 || !is_edge(g.values[e])) continue;
                labels[i] = mark;
                // A node is queued once, when it is labelled.
                QUORVEX_BOUND(tail < n);
                __builtin_prefetch(g.rowStart + i);
                queue[tail++] = i;
            }
        }
        do ++seed;
        while (seed < n && labels[seed] != 0);
    }
    return QUORVEX_STATUS_OK;
}

std::int32_t propagation(const SparseGraph &g, std::int32_t *labels) {
    const std::size_t n = g.n;
    PropagationWorkspace w;
    if (!w.obtain(n)) return QUORVEX_STATUS_OUT_OF_MEMORY;
    Classes classes = w.classes(n);
    const std::int32_t *parent = classes.parents();
    for (std::size_t a = 0; a < n; ++a) {
        std::int32_t first = -1, root = -1;
        for (std::size_t e = g.begin(a), end = g.end(a); e < end; ++e) {
            if (!is_edge(g.values[e])) continue;
            const std::int32_t i = g.columns[e];
            if (first < 0) {
                first = i;
                root = classes.find(i);
            } else if (parent[i] != root) {
                root = classes.join(root, i);
            }
        }
        w.firstNeighbour[a] = first;
    }
    for (std::size_t i = 0; i < n; ++i) w.classOf[i] = classes.find(static_cast<std::int32_t>(i));
    label_from_classes(n, w, labels);
    return QUORVEX_STATUS_OK;
}

}  // namespace

std::int32_t connex_sparse(const SparseGraph &g, bool symmetric, std::int32_t *labels) {
    if (g.n == 0) return QUORVEX_STATUS_OK;
    return symmetric ? sweep(g, labels) : propagation(g, labels);
}

std::int32_t weak_components_sparse(const SparseGraph &g, std::int32_t *labels) {
    const std::size_t n = g.n;
    auto parent = try_scratch<std::int32_t>(n);
    auto size = try_scratch<std::int32_t>(n);
    if (!parent || !size) return QUORVEX_STATUS_OUT_OF_MEMORY;
    Classes classes(parent.get(), size.get(), n);
    for (std::size_t r = 0; r < n; ++r) {
        std::int32_t root = -1;
        for (std::size_t e = g.begin(r), end = g.end(r); e < end; ++e) {
            if (!is_edge(g.values[e])) continue;
            if (root < 0) root = classes.find(static_cast<std::int32_t>(r));
            const std::int32_t c = g.columns[e];
            if (parent[c] != root) root = classes.join(root, c);
        }
    }
    // Nodes in ascending order: the first of a class to come is its smallest.
    std::int32_t *smallest = size.get();
    std::fill(smallest, smallest + n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t root = classes.find(static_cast<std::int32_t>(i));
        if (smallest[root] == 0) smallest[root] = static_cast<std::int32_t>(i + 1);
        labels[i] = smallest[root];
    }
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::graph
