// The classes and class edges behind the propagation method's fixed point,
// shared by the dense and the compressed-row forms. A step over row a moves
// labels from a into every member of N(a) = {i : (a, i) is an edge} and
// among the members of N(a); at the fixed point labels never increase along
// those moves, and every label is the initial label (u + 1) of some node u
// that reaches the node through them. So each node ends with 1 + the
// smallest u that reaches it, found in three steps: (1) the members of each
// N(a) reach one another, so they are merged into classes (union-find, the
// one step that reads the matrix, in each form's own file); (2) the only
// other moves are class(a) -> class(N(a)), one class edge per node with a
// non-empty row; (3) a search over those class edges gives each class the
// label of its smallest ancestor.
#pragma once

#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quorvex::graph {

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

    const std::int32_t *parents() const { return parent_; }

private:
    std::int32_t *parent_;
    std::int32_t *size_;  // nodes in the class, for a root
};

// Scratch of one call: 9 n + 1 int32 values.
struct PropagationWorkspace {
    Scratch<std::int32_t> parent;          // union-find parent of a node
    Scratch<std::int32_t> classSize;       // nodes in the class, for a root
    Scratch<std::int32_t> firstNeighbour;  // lowest i with (a, i) an edge, -1 for none
    Scratch<std::int32_t> classOf;         // root of the node's class
    Scratch<std::int32_t> edgeStart;       // n + 1 offsets into edgeTarget, by source class
    Scratch<std::int32_t> edgeTarget;      // target class of each class edge
    Scratch<std::int32_t> fillCursor;      // next free slot of each source class
    Scratch<std::int32_t> reached;         // per class root: 1 + the smallest node reaching it, 0 until reached
    Scratch<std::int32_t> stack;           // classes reached but not yet followed

    bool obtain(std::size_t n);
    Classes classes(std::size_t n) { return Classes(parent.get(), classSize.get(), n); }
};

// Steps 2 and 3, once step 1 has set firstNeighbour and classOf: writes
// labels[0..n-1].
void label_from_classes(std::size_t n, PropagationWorkspace &w, std::int32_t *labels);

}  // namespace quorvex::graph
