// Building the assignment record.
#include "assign/hungarian.h"

#include <algorithm>
#include <cstdlib>

namespace quorvex::assign {

namespace {

constexpr const char *kInit = "hungarian_init";

// calloc of at least one element, so that an empty record still holds
// pointers and null always means "not obtained".
template <class T>
T *zeroed(std::size_t count) noexcept {
    return static_cast<T *>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T)));
}

}  // namespace

Outcome build(HungarianProblem &problem, const std::int32_t *costs, std::int32_t rows, std::int32_t cols,
              std::int32_t mode) noexcept {
    const std::int32_t size = std::max({rows, cols, std::int32_t{0}});
    const std::size_t n = static_cast<std::size_t>(size);
    const std::size_t inRows = static_cast<std::size_t>(std::max(rows, std::int32_t{0}));
    const std::size_t inCols = static_cast<std::size_t>(std::max(cols, std::int32_t{0}));
    problem.rows = problem.cols = size;
    problem.cost = nullptr;
    problem.assignment = nullptr;

    // Rows obtained so far; on failure only those are released, and the
    // record is left empty rather than half-built. The outcome names the
    // line of the allocation, so each one sits on a line of its own.
    std::size_t built = 0;
    auto fail = [&](int line) {
        problem.rows = static_cast<std::int32_t>(built);
        release(problem);
        problem.rows = problem.cols = 0;
        return out_of_memory(kInit, line);
    };

    if (!(problem.cost = zeroed<std::int32_t *>(n))) return fail(__LINE__);
    if (!(problem.assignment = zeroed<std::int32_t *>(n))) return fail(__LINE__);

    std::int64_t maxCost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(problem.cost[i] = zeroed<std::int32_t>(n))) return fail(__LINE__);
        // The allocation and its failure on one line, which the outcome names.
        // clang-format off
        if (!(problem.assignment[i] = zeroed<std::int32_t>(n))) { ++built; return fail(__LINE__); }
        // clang-format on
        ++built;
        if (i >= inRows) continue;
        // Row stride is size, not cols: callers lay their input out that way.
        const std::int32_t *in = costs + i * n;
        std::int32_t *row = problem.cost[i];
        for (std::size_t j = 0; j < inCols; ++j) {
            row[j] = in[j];
            maxCost = std::max<std::int64_t>(maxCost, in[j]);
        }
    }
    // maxCost - cost needs 33 bits when costs reach below -2^31 + maxCost;
    // those values saturate at INT32_MAX.
    if (mode == 1)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) problem.cost[i][j] = saturate(maxCost - problem.cost[i][j]);
    return kSolved;
}

}  // namespace quorvex::assign
