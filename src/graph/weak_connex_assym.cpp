// weakConnexAssym. Repeated passes of expand over rows 0..n-1 converge to a
// fixed point that can be computed without repeating them. A step over row a
// moves labels from a into every member of N(a) = {i : (a, i) is an edge}
// and among the members of N(a); at the fixed point labels never increase
// along those moves, and every label is the initial label (u + 1) of some
// node u that reaches the node through them. So each node ends with 1 + the
// smallest u that reaches it. Passes of expand need O(n) passes on a path
// numbered against its direction (O(n^3) reads); this needs one read of the
// matrix.
//
// Three steps: (1) the members of each N(a) reach one another, so they are
// merged into classes (union-find); (2) the only other moves are
// class(a) -> class(N(a)), one class edge per node with a non-empty row;
// (3) a search over those class edges gives each class the label of its
// smallest ancestor.
#include "graph/components.h"
#include "bounds.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::graph {

namespace {

class Classes {
public:
    Classes(std::int32_t *parent, std::int32_t *size, std::size_t n) : parent_(parent), size_(size) {
        for (std::size_t i = 0; i < n; ++i) {
            parent_[i] = static_cast<std::int32_t>(i);
            size_[i] = 1;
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
        if (size_[root] < size_[other]) std::swap(root, other);
        parent_[other] = root;
        size_[root] += size_[other];
        return root;
    }

private:
    std::int32_t *parent_;
    std::int32_t *size_;  // nodes in the class, for a root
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

// Scratch of one call, n entries each unless stated.
struct Workspace {
    Scratch<std::int32_t> parent;          // union-find parent of a node
    Scratch<std::int32_t> classSize;       // nodes in the class, for a root
    Scratch<std::int32_t> firstNeighbour;  // lowest i with (a, i) an edge, -1 for none
    Scratch<std::int32_t> classOf;         // root of the node's class
    Scratch<std::int32_t> edgeStart;       // n + 1 offsets into edgeTarget, by source class
    Scratch<std::int32_t> edgeTarget;      // target class of each class edge
    Scratch<std::int32_t> fillCursor;      // next free slot of each source class
    Scratch<std::int32_t> reached;         // per class root: 1 + the smallest node reaching it, 0 until reached
    Scratch<std::int32_t> stack;           // classes reached but not yet followed

    bool obtain(std::size_t n) {
        return (parent = try_scratch<std::int32_t>(n)) && (classSize = try_scratch<std::int32_t>(n)) &&
               (firstNeighbour = try_scratch<std::int32_t>(n)) && (classOf = try_scratch<std::int32_t>(n)) &&
               (edgeStart = try_scratch<std::int32_t>(n + 1)) && (edgeTarget = try_scratch<std::int32_t>(n)) &&
               (fillCursor = try_scratch<std::int32_t>(n)) && (reached = try_scratch<std::int32_t>(n)) &&
               (stack = try_scratch<std::int32_t>(n));
    }
};

// Step 1: the members of each row's neighbourhood N(a) merged into one
// class; sets firstNeighbour and classOf.
void merge_row_neighbours(const double *adjacency, std::size_t size, Workspace &s) {
    Classes classes(s.parent.get(), s.classSize.get(), size);
    const std::int32_t *parent = s.parent.get();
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

// Step 2: the class edges class(a) -> class(firstNeighbour[a]), grouped by
// source class: those of class c are edgeTarget[edgeStart[c] .. edgeStart[c+1]-1].
void build_class_edges(std::size_t size, Workspace &s) {
    const std::int32_t *classOf = s.classOf.get(), *first = s.firstNeighbour.get();
    std::int32_t *start = s.edgeStart.get();
    std::fill(start, start + size + 1, 0);
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) ++start[classOf[a] + 1];
    for (std::size_t c = 0; c < size; ++c) start[c + 1] += start[c];
    std::copy(start, start + size, s.fillCursor.get());
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) s.edgeTarget[s.fillCursor[classOf[a]]++] = classOf[first[a]];
}

// Step 3: a search over the class edges from u = 0, 1, 2, ... in order,
// never entering a class already reached, so each class is reached first
// from its smallest ancestor; every node takes its class's label.
void label_from_smallest_ancestor(std::size_t size, Workspace &s, std::int32_t *labels) {
    const std::int32_t *classOf = s.classOf.get(), *start = s.edgeStart.get(), *targets = s.edgeTarget.get();
    std::int32_t *reached = s.reached.get(), *stack = s.stack.get();
    std::fill(reached, reached + size, 0);
    for (std::size_t u = 0; u < size; ++u) {
        const std::int32_t origin = classOf[u];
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
                // A class is pushed once, when it is first reached.
                QUORVEX_BOUND(depth < size);
                stack[depth++] = next;
            }
        }
    }
    for (std::size_t i = 0; i < size; ++i) labels[i] = reached[classOf[i]];
}

}  // namespace

void weak_connex_assym(const double *adjacency, std::int32_t n, std::int32_t *labels) {
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    Workspace w;
    if (!w.obtain(size)) return;
    merge_row_neighbours(adjacency, size, w);
    build_class_edges(size, w);
    label_from_smallest_ancestor(size, w, labels);
}

}  // namespace quorvex::graph
