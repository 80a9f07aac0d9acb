/*
 * Keeps the best unmatched row of each column across searches, so that exploring the roots costs
 * one step per column plus a sort. The minima are filled once after the greedy start and repaired
 * after each augmentation, when the frontier already holds the new roots.
 */
#include "assign/hungarian_root_minima.h"

#include <algorithm>
#include <limits>

namespace quorvex::assign {

namespace {
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
}  // namespace

void RootMinima::rescan(const Forest &f, std::size_t l) {
    bestKey_[l] = kNone;
    bestRoot_[l] = -1;
    for (std::size_t i = 0; i < f.t; ++i) {
        const std::size_t r = static_cast<std::size_t>(f.w.frontier[i]);
        const std::int64_t k = key(f, r, l);
        // Strictly smaller: the frontier's roots ascend, so a tie stays with the lowest row.
        if (k < bestKey_[l]) {
            bestKey_[l] = k;
            bestRoot_[l] = f.w.frontier[i];
        }
    }
}

void RootMinima::start(const Forest &f) {
    for (std::size_t l = 0; l < f.n; ++l) {
        bestKey_[l] = kNone;
        bestRoot_[l] = -1;
    }
    // Row by row, as the scan reads the matrix.
    for (std::size_t i = 0; i < f.t; ++i) {
        const std::size_t r = static_cast<std::size_t>(f.w.frontier[i]);
        for (std::size_t l = 0; l < f.n; ++l) {
            const std::int64_t k = key(f, r, l);
            if (k < bestKey_[l]) {
                bestKey_[l] = k;
                bestRoot_[l] = static_cast<std::int32_t>(r);
            }
        }
    }
}

void RootMinima::matched(const Forest &f, std::int32_t gone) {
    for (std::size_t l = 0; l < f.n; ++l)
        if (bestRoot_[l] == gone) rescan(f, l);
}

std::optional<Cell> RootMinima::explore_roots(Forest &f) {
    Workspace &w = f.w;
    const std::int64_t n = static_cast<std::int64_t>(f.n);
    std::int64_t firstFree = kNone;
    std::size_t zeros = 0;
    for (std::size_t l = 0; l < f.n; ++l) {
        // raised cancels out, leaving the reduced cost: cost 7, rowDual 5, raised 3 and colOffset
        // -2 give key 5, then 5 - 2 - 3 = 0.
        const std::int64_t del = bestKey_[l] + w.colOffset[l] - f.raised;
        const std::int64_t at = std::int64_t{bestRoot_[l]} * n + static_cast<std::int64_t>(l);
        if (del == 0) {
            if (w.colToRow[l] < 0) {
                firstFree = std::min(firstFree, at);
            } else {
                events_[zeros++] = at;
            }
        } else if (del < w.slack[l]) {
            w.slack[l] = del;
            w.slackSource[l] = bestRoot_[l];
        }
    }
    // Returns before any column joins the forest; new_search resets the slacks lowered above.
    if (firstFree != kNone)
        return Cell{static_cast<std::size_t>(firstFree / n), static_cast<std::size_t>(firstFree % n)};
    // Ascending codes restore the scan's order: with n = 4, row 2, column 3 is 11.
    std::sort(events_, events_ + zeros);
    // Must precede enter, which raises f.t: the rows added below still need exploring.
    f.q = f.t;
    for (std::size_t e = 0; e < zeros; ++e) {
        const std::size_t l = static_cast<std::size_t>(events_[e] % n);
        w.slack[l] = 0;
        w.colParent[l] = static_cast<std::int32_t>(events_[e] / n);
        f.enter(w.colToRow[l]);
    }
    return std::nullopt;
}

}  // namespace quorvex::assign
