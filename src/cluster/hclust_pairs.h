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

    std::int64_t count() const { return n_ * (n_ - 1) / 2; }
    std::int64_t row_start(std::int64_t e) const { return e * (2 * n_ - e - 1) / 2; }
    std::int64_t slot(std::int64_t e, std::int64_t f) const { return row_start(e) + (f - e - 1); }

private:
    std::int64_t n_;
};

}  // namespace quorvex::cluster
