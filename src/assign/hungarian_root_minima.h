// How a search explores the unmatched rows (the roots of its forest) before
// any other row: by the plain scan, or through minima kept across searches.
#pragma once

#include "assign/hungarian_forest.h"

#include <cstdint>
#include <optional>

namespace quorvex::assign {

// The plain method: the roots are explored by the same scan as every other
// forest row, so there is nothing to do here.
struct ScanRoots {
    explicit ScanRoots(Workspace &) {}
    void start(const Forest &) {}
    std::optional<Cell> explore_roots(Forest &) { return std::nullopt; }
    bool gives_up(const Forest &, std::int64_t) const { return false; }
    void matched(const Forest &, std::int32_t) {}
};

// The shortcut. Every search starts by exploring all unmatched rows, in
// ascending order, and they have all taken every dual step so far. So for
// one column their reduced costs keep the order of
//     key(r, l) = cost[r][l] - (rowDual[r] - raised),
// which changes only when a row gets matched: each column's best unmatched
// row (the first at the minimum, as the scan would take it) is kept across
// searches, and the scan's outcome over the roots is read off those minima in
// O(n) instead of O(roots * n).
//
// One thing this does not reproduce: when the scan would stop at a
// breakthrough among the roots, it has lowered the slacks (and set the
// slackSource) of only the cells before it, while the minima update every
// column. slackSource then differs from the scan's in columns that the next
// searches never lower, and the method reads the slackSource of such a
// column only if every offer it got was 2147483647 or more (see kUnreached):
// a dual step of exactly kUnreached - stageRaised. gives_up() reports that
// step; the caller then solves again from the start with ScanRoots.
class RootMinima {
public:
    explicit RootMinima(Workspace &w)
        : bestRoot_(w.bestRoot.get()), bestKey_(w.bestKey.get()), events_(w.events.get()) {}

    // The minima over the unmatched rows of the greedy start.
    void start(const Forest &f);

    // The scan over the roots: the first (row, column) offering a free
    // column a zero, if any; otherwise every column takes its smallest offer,
    // the matched columns offered a zero join the forest in (row, column)
    // order, and f.q moves past the roots.
    std::optional<Cell> explore_roots(Forest &f);

    // The dual step s would make the method read a slackSource that only
    // the scan sets right.
    bool gives_up(const Forest &f, std::int64_t s) const { return s == kUnreached - f.stageRaised; }

    // Row `gone` has been matched: the columns whose best root it was look
    // among the rows still unmatched (frontier[0 .. t-1] of the new search).
    void matched(const Forest &f, std::int32_t gone);

private:
    std::int64_t key(const Forest &f, std::size_t r, std::size_t l) const {
        return std::int64_t{f.cost[r][l]} - (f.w.rowDual[r] - f.raised);
    }
    void rescan(const Forest &f, std::size_t l);

    std::int32_t *bestRoot_;
    std::int64_t *bestKey_;
    std::int64_t *events_;  // the zeros offered to matched columns, as row * n + column
};

}  // namespace quorvex::assign
