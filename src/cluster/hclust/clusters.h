// The clusters of the randomised clustering: each one's members in order,
// its size, and which clusters are still active. A cluster is named by its
// representative, its lowest point, first in its member list.
#pragma once

#include "bounds.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvex::cluster {

class Clusters {
public:
    // Every point a singleton; false when storage cannot be obtained.
    bool init(std::int64_t n) {
        const auto points = static_cast<std::size_t>(n);
        next_ = try_scratch<std::int32_t>(points);
        tail_ = try_scratch<std::int32_t>(points);
        size_ = try_scratch<std::int32_t>(points);
        active_ = try_scratch<unsigned char>(points);
        active_list_ = try_scratch<std::int32_t>(points);
        if (!next_ || !tail_ || !size_ || !active_ || !active_list_) return false;
        for (std::int32_t e = 0; e < n; ++e) {
            next_[e] = -1;
            tail_[e] = e;
            size_[e] = 1;
            active_[e] = 1;
            active_list_[e] = e;
        }
        active_count_ = static_cast<std::int32_t>(n);
        return true;
    }

    // visit(b) for every member b of the active cluster e, in member order.
    // The walk ends at the -1 after the last member, as the lists hold each
    // point once: no more than size(e) steps.
    template <class Visit>
    [[gnu::always_inline]] void for_members(std::int64_t e, Visit visit) const {
        [[maybe_unused]] std::int32_t steps = 0;
        for (std::int32_t b = static_cast<std::int32_t>(e); b != -1; b = next_[b]) {
            QUORVEX_BOUND(++steps <= size_[e]);
            visit(b);
        }
    }
    // 0 once the cluster merged away.
    std::int32_t size(std::int64_t e) const { return size_[e]; }
    bool active(std::int64_t e) const { return active_[e] != 0; }
    // The active clusters, ascending.
    const std::int32_t *active_list() const { return active_list_.get(); }
    std::int32_t active_count() const { return active_count_; }

    // f joins g. Members keep their order: g's, then f's.
    void join(std::int64_t g, std::int64_t f) {
        next_[tail_[g]] = static_cast<std::int32_t>(f);
        tail_[g] = tail_[f];
        size_[g] += size_[f];
        size_[f] = 0;
        active_[f] = 0;
        std::int32_t *list = active_list_.get();
        std::int32_t *end = list + active_count_;
        std::int32_t *gone = std::lower_bound(list, end, static_cast<std::int32_t>(f));
        QUORVEX_BOUND(gone != end && *gone == f);  // f was active
        std::memmove(gone, gone + 1, static_cast<std::size_t>(end - gone - 1) * sizeof(std::int32_t));
        --active_count_;
    }

private:
    Scratch<std::int32_t> next_;  // member lists, linked from the representative
    Scratch<std::int32_t> tail_;
    Scratch<std::int32_t> size_;
    Scratch<unsigned char> active_;
    Scratch<std::int32_t> active_list_;
    std::int32_t active_count_ = 0;
};

}  // namespace quorvex::cluster
