// The solver's self-check: a dual certificate of optimality.
#include "assign/hungarian.h"

namespace quorvex::assign {

bool certifies(const HungarianProblem &problem, const Certificate &c) noexcept {
    const std::size_t n = problem.rows > 0 ? static_cast<std::size_t>(problem.rows) : 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t *row = problem.cost[k];
        for (std::size_t l = 0; l < n; ++l)
            if (std::int64_t{row[l]} + c.colOffset[l] < c.rowDual[k]) return false;
        const std::int32_t l = c.rowToCol[k];
        if (l < 0 || static_cast<std::size_t>(l) >= n) return false;
        if (std::int64_t{row[l]} + c.colOffset[l] != c.rowDual[k]) return false;
        // n rows on distinct columns of n: every column is used exactly once.
        if (c.colToRow[l] != static_cast<std::int32_t>(k)) return false;
    }
    return true;
}

}  // namespace quorvex::assign
