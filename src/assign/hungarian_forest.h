// The state of one run of the solver: the matching, the duals and the search
// forest, held in named arrays of one workspace.
#pragma once

#include "assign/outcome.h"

#include "bounds.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace quorvex::assign {

// Slack of a column that no forest row has reached yet. The value is the
// largest int32 and offers are taken only when strictly smaller, so a column
// whose every offer is exactly 2147483647 stays unreached and keeps the
// slackSource of an earlier search: the tie rule of the 32-bit method, which
// decides the chosen cells on such inputs. The stored slack of an unreached
// column is therefore only a lower bound of the true one, and the row its
// slackSource names is checked before the column joins the forest.
inline constexpr std::int64_t kUnreached = std::numeric_limits<std::int32_t>::max();

// Every array has one entry per row (first group) or per column (second and
// third); the record is square, so both counts are n. Values are 64-bit
// where sums of costs are kept: no int32 input can overflow them.
struct Workspace {
    Scratch<std::int32_t> rowToCol;  // column matched to the row, -1 when unmatched
    Scratch<std::int32_t> frontier;  // rows of the forest; the unmatched ones first
    Scratch<std::int64_t> rowDual;   // dual value of the row
    Scratch<std::int32_t> stamp;     // the search in which the row last joined the forest

    Scratch<std::int32_t> colToRow;      // row matched to the column, -1 when free
    Scratch<std::int32_t> colParent;     // forest row the column was reached from, -1 outside
    Scratch<std::int32_t> slackSource;   // forest row that last lowered the column's slack
    Scratch<std::int64_t> slack;         // smallest reduced cost from the forest; 0 in the forest
    Scratch<std::int64_t> colReduction;  // the column's minimum cost
    Scratch<std::int64_t> colOffset;     // column dual minus colReduction

    // The kept minima of the unmatched rows (RootMinima).
    Scratch<std::int32_t> bestRoot;
    Scratch<std::int64_t> bestKey;
    Scratch<std::int64_t> events;
};

// Obtains every array of `w`, zero-filled, for an n x n record; after a
// failure, out_of_memory naming the line of the array not obtained.
Outcome obtain(Workspace &w, std::size_t n) noexcept;

struct Cell {
    std::size_t row;
    std::size_t col;
};

// Where a run of the method stands. The reduced cost of cell (k, l) is
// cost[k][l] + colOffset[l] - rowDual[k]: the column minima and the duals are
// kept aside and folded into the record only at the end.
struct Forest {
    std::int32_t *const *cost;
    std::size_t n;
    Workspace &w;

    std::size_t t = 0;  // rows in the forest: frontier[0 .. t-1]
    std::size_t q = 0;  // rows of the forest explored so far
    std::int32_t stage = 0;
    std::int64_t raised = 0;       // sum of every dual step: each unmatched row got all of them
    std::int64_t stageRaised = 0;  // sum of the dual steps of this search

    std::int64_t reduced(std::size_t k, std::size_t l) const {
        return std::int64_t{cost[k][l]} + w.colOffset[l] - w.rowDual[k];
    }

    void enter(std::int32_t row) {
        QUORVEX_BOUND(t < n && row >= 0 && static_cast<std::size_t>(row) < n);
        w.frontier[t++] = row;
        w.stamp[row] = stage;
    }
};

}  // namespace quorvex::assign
