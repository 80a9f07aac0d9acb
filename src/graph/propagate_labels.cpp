// Repeated passes of expand over rows 0..n-1 converge to a fixed point that
// can be computed without repeating them. A step over row a moves labels
// from a into every member of N(a) = {i : (a, i) is an edge} and among the
// members of N(a); at the fixed point labels never increase along those
// moves, and every label is the initial label (u + 1) of some node u that
// reaches the node through them. So each node ends with 1 + the smallest u
// that reaches it. Passes of expand need O(n) passes on a path numbered
// against its direction (O(n^3) reads); this needs one read of the matrix.
//
// The members of each N(a) reach one another, so they are merged into
// classes (union-find); the only other moves are class(a) -> class(N(a)),
// one per node with a non-empty row. A search over those class edges from
// u = 0, 1, 2, ... in order, never entering a class already reached, reaches
// each class first from its smallest ancestor.
#include "graph/components.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::graph {

namespace {

class Classes {
public:
    Classes(std::int32_t *parent, std::int32_t *weight, std::size_t size) : parent_(parent), weight_(weight) {
        for (std::size_t i = 0; i < size; ++i) {
            parent_[i] = static_cast<std::int32_t>(i);
            weight_[i] = 1;
        }
    }

    std::int32_t find(std::int32_t x) {
        std::int32_t root = x;
        while (parent_[root] != root) root = parent_[root];
        while (parent_[x] != root) {
            const std::int32_t next = parent_[x];
            parent_[x] = root;
            x = next;
        }
        return root;
    }

    // Merges the class of x into the class whose root is `root`; returns the
    // root of the merged class.
    std::int32_t join(std::int32_t root, std::int32_t x) {
        std::int32_t other = find(x);
        if (other == root) return root;
        if (weight_[root] < weight_[other]) std::swap(root, other);
        parent_[other] = root;
        weight_[root] += weight_[other];
        return root;
    }

    const std::int32_t *parent() const { return parent_; }

private:
    std::int32_t *parent_;
    std::int32_t *weight_;
};

// Some entry in from..to-1 is an edge to a node whose parent is not `root`.
// Kept branch-free so that the common case (nothing to join) runs at the
// speed of the read.
bool needs_join(const double *__restrict row, const std::int32_t *__restrict parent, std::size_t from,
                std::size_t to, std::int32_t root) {
    std::int32_t any = 0;
    for (std::size_t i = from; i < to; ++i)
        any |= static_cast<std::int32_t>(is_edge(row[i])) & static_cast<std::int32_t>(parent[i] != root);
    return any != 0;
}

constexpr std::size_t kBlock = 32;

}  // namespace

void weak_connex_assym(const double *adjacency, std::int32_t n, std::int32_t *labels) {
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    auto scratch = try_scratch<std::int32_t>(7 * size + 1);
    if (!scratch) return;
    std::int32_t *parent = scratch.get();
    std::int32_t *weight = parent + size;  // class sizes, later a fill cursor
    std::int32_t *first = weight + size;   // first neighbour of each row, -1 for none
    std::int32_t *stack = first + size;
    std::int32_t *reached = stack + size;  // per class root: 1 + the smallest node reaching it, 0 until reached
    std::int32_t *targets = reached + size;
    std::int32_t *start = targets + size;  // size + 1 offsets into targets

    Classes classes(parent, weight, size);
    for (std::size_t a = 0; a < size; ++a) {
        const double *row = adjacency + a * size;
        std::size_t f = 0;
        while (f < size && !is_edge(row[f])) ++f;
        if (f == size) {
            first[a] = -1;
            continue;
        }
        first[a] = static_cast<std::int32_t>(f);
        std::int32_t root = classes.find(static_cast<std::int32_t>(f));
        for (std::size_t lo = f + 1; lo < size; lo += kBlock) {
            const std::size_t hi = std::min(lo + kBlock, size);
            if (!needs_join(row, parent, lo, hi, root)) continue;
            for (std::size_t i = lo; i < hi; ++i)
                if (is_edge(row[i]) && parent[i] != root) root = classes.join(root, static_cast<std::int32_t>(i));
        }
    }
    for (std::size_t i = 0; i < size; ++i) parent[i] = classes.find(static_cast<std::int32_t>(i));

    // Class edges class(a) -> class(first[a]), grouped by source class.
    std::fill(start, start + size + 1, 0);
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) ++start[parent[a] + 1];
    for (std::size_t c = 0; c < size; ++c) start[c + 1] += start[c];
    std::copy(start, start + size, weight);
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) targets[weight[parent[a]]++] = parent[first[a]];

    std::fill(reached, reached + size, 0);
    for (std::size_t u = 0; u < size; ++u) {
        const std::int32_t origin = parent[u];
        if (reached[origin] != 0) continue;
        const std::int32_t label = static_cast<std::int32_t>(u + 1);
        reached[origin] = label;
        std::size_t depth = 0;
        stack[depth++] = origin;
        while (depth > 0) {
            const std::int32_t c = stack[--depth];
            for (std::int32_t e = start[c]; e < start[c + 1]; ++e) {
                const std::int32_t next = targets[e];
                if (reached[next] != 0) continue;
                reached[next] = label;
                stack[depth++] = next;
            }
        }
    }
    for (std::size_t i = 0; i < size; ++i) labels[i] = reached[parent[i]];
}

}  // namespace quorvex::graph
