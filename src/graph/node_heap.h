// A four-way heap of nodes keyed by their tentative distance, indexed so
// that a node's key can be lowered in place: n slots and n positions, fixed
// at the start, so no storage is requested once the search has begun.
// Nodes are ordered by (key, position): among equal distances the lowest
// position comes first, the dense selection's tie rule. Each slot also
// carries the node that last lowered its key, in what would otherwise be
// padding, so that the search writes a node's predecessor once, when it
// leaves the heap, rather than at every improvement.
#pragma once

#include "bounds.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace quorvex::graph {

class NodeHeap {
public:
    static constexpr std::int32_t kOutside = -1;  // position of a node not in the heap

    struct Slot {
        double key;
        std::int32_t node;
        std::int32_t via;
    };

    bool obtain(std::size_t n) {
        slots_ = try_scratch_for_overwrite<Slot>(n);
        where_ = try_scratch_for_overwrite<std::int32_t>(n);
        if (!slots_ || !where_) return false;
        for (std::size_t i = 0; i < n; ++i) where_[i] = kOutside;
        return true;
    }

    bool empty() const { return count_ == 0; }

    // Adds `node` with `key`, reached via `via`, or lowers its key when it
    // is in the heap.
    void lower(std::int32_t node, double key, std::int32_t via) {
        std::size_t at = where_[node] == kOutside ? count_++ : static_cast<std::size_t>(where_[node]);
        sift_up(at, Slot{key, node, via});
    }

    void prefetch(std::int32_t node) const { __builtin_prefetch(where_.get() + node); }
    // The first node, which is most often the next one popped.
    std::int32_t first() const { return slots_[0].node; }

    // Removes and returns the first slot.
    Slot pop() {
        const Slot top = slots_[0];
        where_[top.node] = kOutside;
        const Slot last = slots_[--count_];
        if (count_ > 0) sift_down(0, last);
        return top;
    }

private:
    static bool before(const Slot &a, const Slot &b) { return a.key < b.key || (a.key == b.key && a.node < b.node); }

    void place(std::size_t at, const Slot &s) {
        slots_[at] = s;
        where_[s.node] = static_cast<std::int32_t>(at);
    }

    void sift_up(std::size_t at, const Slot &s) {
        while (at > 0) {
            const std::size_t up = (at - 1) / 4;
            if (!before(s, slots_[up])) break;
            place(at, slots_[up]);
            at = up;
        }
        place(at, s);
    }

    void sift_down(std::size_t at, const Slot &s) {
        for (;;) {
            const std::size_t first = 4 * at + 1;
            if (first >= count_) break;
            const std::size_t last = first + 4 < count_ ? first + 4 : count_;
            std::size_t best = first;
            for (std::size_t c = first + 1; c < last; ++c)
                if (before(slots_[c], slots_[best])) best = c;
            if (!before(slots_[best], s)) break;
            place(at, slots_[best]);
            at = best;
        }
        place(at, s);
    }

    Scratch<Slot> slots_;
    Scratch<std::int32_t> where_;
    std::size_t count_ = 0;
};

}  // namespace quorvex::graph
