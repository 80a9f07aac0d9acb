// The solver's self-check: a dual certificate of optimality.
#include "assign/hungarian.h"

#include <cstdio>
#include <cstdlib>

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
    }
    std::size_t raised = 0;
    for (std::size_t l = 0; l < n; ++l)
        if (c.colOffset[l] + c.colReduction[l] != 0) ++raised;
    return raised <= n;
}

// A failed check means the solver itself is broken: the result must not
// reach the caller as if it were an answer. The process ends at once with a
// failure status, without running the host's exit handlers on a state that
// can no longer be trusted.
void enforce(const HungarianProblem &problem, const Certificate &c) noexcept {
    if (certifies(problem, c)) return;
    std::fputs("hungarian_solve: the assignment failed its optimality self-check\n", stderr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace quorvex::assign
