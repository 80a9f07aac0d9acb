// Strong components on compressed rows by a depth-first search without
// recursion, in the manner of Tarjan's method as Pearce refined it: a node
// is open from its entry until its component closes, and its label meanwhile
// holds its entry number, lowered to the smallest entry number of an open
// node that it reaches. A node whose number was never lowered is the first
// entered of its component (its root); when its search ends, it and the
// open nodes entered after it that have finished form the component.
//
// Storage is kept to 8 bytes a node: the labels themselves hold the numbers
// (a closed node holds minus its final label, so that it takes no part in
// the lowering and needs no flag of its own), one array holds both the path
// of the search, growing from the bottom, and the finished open nodes,
// growing from the top (a node is on one or the other, never both, so the
// two never meet), and one array holds each open node's next entry, whose
// top bit, free because entries are fewer than 2^31, says whether the
// node's number was lowered.
//
// On large graphs the search is bound by memory: nodes are entered in no
// order that the storage follows, so each costs misses on its row's offsets
// and entries. When the row checks found no stored 0.0, every entry is an
// edge and the values are not read at all.
#include "graph/components.h"
#include "graph/sparse_graph.h"

#include "bounds.h"
#include "quorvex.h"
#include "scratch.h"

#include <algorithm>

namespace quorvex::graph {

namespace {

constexpr std::uint32_t kLowered = std::uint32_t{1} << 31;

// kEveryEntry: no stored value is 0.0, so each entry is an edge.
template <bool kEveryEntry>
class StrongSearch {
public:
    StrongSearch(const SparseGraph &g, std::int32_t *labels, std::int32_t *stack, std::uint32_t *next)
        : g_(g), labels_(labels), stack_(stack), next_(next), waiting_(g.n) {}

    void from(std::size_t root) {
        open(root);
        while (path_ > 0) {
            const std::size_t v = static_cast<std::size_t>(stack_[path_ - 1]);
            if (!advance(v)) finish(v);
        }
    }

private:
    void open(std::size_t v) {
        QUORVEX_BOUND(path_ < waiting_);
        labels_[v] = ++entered_;
        const std::size_t begin = g_.begin(v);
        next_[v] = static_cast<std::uint32_t>(begin);
        stack_[path_++] = static_cast<std::int32_t>(v);
    }

    // Follows v's entries from where it stopped: true when it has entered a
    // new node, whose search comes first. The entry to that node stays next,
    // so that v lowers its number by the node's once the node has finished.
    bool advance(std::size_t v) {
        // As unsigned, a closed node's negative label exceeds every entry
        // number, so one minimum without a branch lowers v's number by the
        // open targets alone.
        const std::uint32_t before = static_cast<std::uint32_t>(labels_[v]);
        std::uint32_t number = before;
        const std::size_t end = g_.end(v);
        for (std::size_t e = next_[v] & ~kLowered; e < end; ++e) {
            if (!kEveryEntry && !is_edge(g_.values[e])) continue;
            const std::size_t w = static_cast<std::size_t>(g_.columns[e]);
            const std::uint32_t other = static_cast<std::uint32_t>(labels_[w]);
            if (other == 0) {
                keep(v, number, before, e);
                open(w);
                return true;
            }
            number = other < number ? other : number;
        }
        keep(v, number, before, 0);
        return false;
    }

    // Stores v's number and its next entry, with the flag set once the
    // number has been lowered.
    void keep(std::size_t v, std::uint32_t number, std::uint32_t before, std::size_t e) {
        labels_[v] = static_cast<std::int32_t>(number);
        const std::uint32_t lowered = (next_[v] & kLowered) | (number < before ? kLowered : 0);
        next_[v] = static_cast<std::uint32_t>(e) | lowered;
    }

    void finish(std::size_t v) {
        --path_;
        if (next_[v] & kLowered) {
            stack_[--waiting_] = static_cast<std::int32_t>(v);
            return;
        }
        // The finished open nodes entered after v lie on top of the
        // waiting stack, each with a number no smaller than v's.
        const std::int32_t number = labels_[v];
        std::size_t top = waiting_;
        std::int32_t smallest = static_cast<std::int32_t>(v);
        while (top < g_.n && labels_[stack_[top]] >= number) smallest = std::min(smallest, stack_[top++]);
        const std::int32_t closed = -(smallest + 1);
        labels_[v] = closed;
        for (std::size_t k = waiting_; k < top; ++k) labels_[stack_[k]] = closed;
        waiting_ = top;
    }

    const SparseGraph &g_;
    std::int32_t *labels_;
    std::int32_t *stack_;
    std::uint32_t *next_;
    std::size_t path_ = 0;  // stack_[0 .. path_) is the path of the search
    std::size_t waiting_;   // stack_[waiting_ .. n) the finished open nodes, latest first
    std::int32_t entered_ = 0;
};

template <bool kEveryEntry>
void search_all(const SparseGraph &g, std::int32_t *labels, std::int32_t *stack, std::uint32_t *next) {
    StrongSearch<kEveryEntry> search(g, labels, stack, next);
    for (std::size_t v = 0; v < g.n; ++v)
        if (labels[v] == 0) search.from(v);
}

}  // namespace

std::int32_t strong_components_sparse(const SparseGraph &g, bool zero, std::int32_t *labels) {
    const std::size_t n = g.n;
    auto stack = try_scratch_for_overwrite<std::int32_t>(n);
    auto next = try_scratch_for_overwrite<std::uint32_t>(n);
    if (!stack || !next) return QUORVEX_STATUS_OUT_OF_MEMORY;
    std::fill(labels, labels + n, 0);
    if (zero)
        search_all<false>(g, labels, stack.get(), next.get());
    else
        search_all<true>(g, labels, stack.get(), next.get());
    for (std::size_t v = 0; v < n; ++v) labels[v] = -labels[v];
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::graph
