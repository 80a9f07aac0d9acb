// Square assignment problems on 32-bit integer costs, solved by the Hungarian
// method in its forest-and-slack form. The record lives in the caller's
// HungarianProblem; its arrays come from calloc and go back through free.
#pragma once

#include "quorvex.h"

#include "assign/outcome.h"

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

// Builds the size x size record, size = max(rows, cols), reading `costs` with
// row stride size. After an allocation failure (out_of_memory naming
// hungarian_init and the line) everything obtained is released and the
// record is left empty (0 x 0, null arrays), which release() accepts and
// solve() leaves alone.
Outcome build(HungarianProblem &problem, const std::int32_t *costs, std::int32_t rows, std::int32_t cols,
              std::int32_t mode) noexcept;

// Solves in place: writes assignment, replaces cost by the reduced costs.
// A record without arrays or of size 0 is solved with nothing done. After an
// allocation failure (out_of_memory naming hungarian_solve and the line) the
// record is untouched; on failed_check the assignment is cleared and the
// costs are as they were. `shortcut` false runs the plain method alone,
// without the minima of the unmatched rows kept across searches (the same
// result, slower; for tests).
Outcome solve(HungarianProblem &problem, bool shortcut = true) noexcept;

// Releases every array the record holds; rows and cols stay.
void release(HungarianProblem &problem) noexcept;

// The dual certificate a solution is checked against before it is written
// back. Costs are the stored ones; the working matrix of the solver is
// cost[k][l] - colReduction[l], and colOffset[l] = colDual[l] - colReduction[l]
// (so a reduced cost is cost[k][l] + colOffset[l] - rowDual[k]). colToRow is
// the solver's inverse of rowToCol, the witness that no column is used twice.
struct Certificate {
    const std::int64_t *rowDual;
    const std::int64_t *colOffset;
    const std::int32_t *rowToCol;
    const std::int32_t *colToRow;
};

// True when (a) every reduced cost is >= 0, (b) every row is matched on a
// cell of reduced cost 0, and rowToCol is a permutation:
// colToRow[rowToCol[k]] = k for every row k, so no two rows share a column,
// whatever else colToRow holds. (a) and (b) alone pass two rows in one
// column. The count of columns with a non-zero dual is not checked: on a
// square record it is at most `rows` whatever the result, so it guards nothing.
bool certifies(const HungarianProblem &problem, const Certificate &c) noexcept;

// The end of a solve: when the certificate holds, the chosen cells and the
// reduced costs are written into the record (solved); otherwise the record
// is left as it is (failed_check).
Outcome conclude(HungarianProblem &problem, const Certificate &c) noexcept;

}  // namespace quorvex::assign
