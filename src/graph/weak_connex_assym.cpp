// weakConnexAssym: the fixed point of repeated passes of expand, computed
// without repeating them (see propagation_classes.h). Passes of expand need
// O(n) passes on a path numbered against its direction (O(n^3) reads); this
// needs one read of the matrix.
#include "graph/components.h"
#include "graph/propagation_classes.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::graph {

namespace {

// Some entry in from..to-1 is an edge to a node whose parent is not `root`.
// Kept branch-free so that the common case (nothing to join) runs at the
// speed of the read.
bool needs_join(const double *__restrict row, const std::int32_t *__restrict parent, std::size_t from, std::size_t to,
                std::int32_t root) {
    std::int32_t any = 0;
    for (std::size_t i = from; i < to; ++i)
        any |= static_cast<std::int32_t>(is_edge(row[i])) & static_cast<std::int32_t>(parent[i] != root);
    return any != 0;
}

constexpr std::size_t kBlock = 32;

// Step 1: the members of each row's neighbourhood N(a) merged into one
// class; sets firstNeighbour and classOf.
void merge_row_neighbours(const double *adjacency, std::size_t size, PropagationWorkspace &s) {
    Classes classes = s.classes(size);
    const std::int32_t *parent = classes.parents();
    for (std::size_t a = 0; a < size; ++a) {
        const double *row = adjacency + a * size;
        std::size_t f = 0;
        while (f < size && !is_edge(row[f])) ++f;
        if (f == size) {
            s.firstNeighbour[a] = -1;
            continue;
        }
        s.firstNeighbour[a] = static_cast<std::int32_t>(f);
        std::int32_t root = classes.find(static_cast<std::int32_t>(f));
        for (std::size_t lo = f + 1; lo < size; lo += kBlock) {
            const std::size_t hi = std::min(lo + kBlock, size);
            if (!needs_join(row, parent, lo, hi, root)) continue;
            for (std::size_t i = lo; i < hi; ++i)
                if (is_edge(row[i]) && parent[i] != root) root = classes.join(root, static_cast<std::int32_t>(i));
        }
    }
    for (std::size_t i = 0; i < size; ++i) s.classOf[i] = classes.find(static_cast<std::int32_t>(i));
}

}  // namespace

bool weak_connex_assym(const double *adjacency, std::int32_t n, std::int32_t *labels) {
    if (n <= 0) return true;
    const std::size_t size = static_cast<std::size_t>(n);
    PropagationWorkspace w;
    if (!w.obtain(size)) return false;
    merge_row_neighbours(adjacency, size, w);
    label_from_classes(size, w, labels);
    return true;
}

}  // namespace quorvex::graph
