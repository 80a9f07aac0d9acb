// Pair slots of the randomised clustering. A slot is a pair of points e < f
// numbered in double-loop order (e ascending, then f), so the candidates of
// the active clusters, read in slot order, come in the order in which a full
// scan of the active pairs would list them.
#pragma once

#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

class PairSlots {
public:
    explicit PairSlots(std::int64_t n) : n_(n) {}

    std::int64_t n() const { return n_; }
    std::int64_t count() const { return n_ * (n_ - 1) / 2; }
    // The product is even and never negative; unsigned, halving it is a shift.
    std::int64_t row_start(std::int64_t e) const {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(e) * static_cast<std::uint64_t>(2 * n_ - e - 1) >>
                                         1);
    }
    std::int64_t slot(std::int64_t e, std::int64_t f) const { return row_start(e) + (f - e - 1); }

    // The slots of h's pairs with g and with f (g < f, h neither), for walks
    // over h that know the rows of g and f: at most one more row start.
    struct Two {
        std::int64_t with_g;
        std::int64_t with_f;
    };
    struct Rows {
        std::int64_t g, f, start_g, start_f;
    };
    Rows rows(std::int64_t g, std::int64_t f) const { return {g, f, row_start(g), row_start(f)}; }
    Two slots_with(const Rows &r, std::int64_t h) const {
        if (h < r.g) {
            const std::int64_t at = row_start(h) + (r.g - h - 1);
            return {at, at + (r.f - r.g)};
        }
        if (h < r.f) return {r.start_g + (h - r.g - 1), row_start(h) + (r.f - h - 1)};
        return {r.start_g + (h - r.g - 1), r.start_f + (h - r.f - 1)};
    }

private:
    std::int64_t n_;
};

}  // namespace quorvex::cluster
