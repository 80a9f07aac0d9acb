// Releasing the assignment record.
#include "assign/hungarian.h"

#include <cstdlib>

namespace quorvex::assign {

void release(HungarianProblem &problem) noexcept {
    // After a failed build, rows counts only the rows begun; an entry still null is harmless to
    // free.
    const std::size_t n = problem.rows > 0 ? static_cast<std::size_t>(problem.rows) : 0;
    if (problem.cost)
        for (std::size_t i = 0; i < n; ++i) std::free(problem.cost[i]);
    if (problem.assignment)
        for (std::size_t i = 0; i < n; ++i) std::free(problem.assignment[i]);
    std::free(problem.cost);
    std::free(problem.assignment);
    // With both pointers null, a repeated call skips the loops although rows is unchanged.
    problem.cost = nullptr;
    problem.assignment = nullptr;
}

}  // namespace quorvex::assign
