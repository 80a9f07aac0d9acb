// Square assignment problems on 32-bit integer costs, solved by the Hungarian
// method in its forest-and-slack form. The record lives in the caller's
// HungarianProblem; its arrays come from calloc and go back through free.
#pragma once

#include "quorvex.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorvex::assign {

// Name of the source unit in the out-of-memory line; callers grep for it, so
// it is a fixed word and never the path of a build.
inline constexpr const char *kUnitName = "hungarian";

// Values written back to the int32 record clamp to its range.
inline std::int32_t saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// Writes the unit's out-of-memory line for an allocation at `line` of `function`.
void report_out_of_memory(const char *function, int line) noexcept;

// Builds the size x size record, size = max(rows, cols), reading `costs` with
// row stride size. false after an allocation failure: the line is written,
// everything obtained is released and the record is left empty (0 x 0, null
// arrays), which release() accepts and solve() leaves alone.
bool build(HungarianProblem &problem, const std::int32_t *costs, std::int32_t rows,
           std::int32_t cols, std::int32_t mode) noexcept;

// Solves in place: writes assignment, replaces cost by the reduced costs.
// false after an allocation failure (line written, record untouched) or on an
// empty record. `shortcut` false runs the plain method alone, without the
// minima of the unmatched rows kept across searches (the same result,
// slower; for tests).
bool solve(HungarianProblem &problem, bool shortcut = true) noexcept;

// Releases every array the record holds; rows and cols stay.
void release(HungarianProblem &problem) noexcept;

// The dual certificate a solution is checked against before it is written
// back. Costs are the stored ones; the working matrix of the solver is
// cost[k][l] - colReduction[l], and colOffset[l] = colDual[l] - colReduction[l]
// (so a reduced cost is cost[k][l] + colOffset[l] - rowDual[k]).
struct Certificate {
    const std::int64_t *rowDual;
    const std::int64_t *colOffset;
    const std::int64_t *colReduction;
    const std::int32_t *rowToCol;
};

// True when every reduced cost is >= 0, every row is matched on a cell of
// reduced cost 0, and at most `rows` columns carry a non-zero dual.
bool certifies(const HungarianProblem &problem, const Certificate &c) noexcept;

// Ends the process (one line on stderr, non-zero status) unless the
// certificate holds.
void enforce(const HungarianProblem &problem, const Certificate &c) noexcept;

}  // namespace quorvex::assign
