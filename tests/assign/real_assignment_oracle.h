// Exhaustive search over every assignment of a small real-valued problem:
// each line of the shorter side, in order, takes every line of the longer
// side still free. The oracle of solveAssignment's totals; on larger
// whole-number problems the int32 solver's total stands in for it.
#pragma once

#include "quorvex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quorvex::test {

// The optimal total of the rows x cols matrix (row-major), minimised or
// maximised, over assignments of min(rows, cols) allowed cells (+inf is
// forbidden when minimising, -inf when maximising); nothing when there is
// no such assignment. Sums are formed in long double along the search.
inline std::optional<long double> best_total(const std::vector<double> &costs, std::size_t rows, std::size_t cols,
                                             bool maximize) {
    const bool tall = rows > cols;
    const std::size_t n = tall ? cols : rows, m = tall ? rows : cols;
    const double forbidden =
        maximize ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    const auto cell = [&](std::size_t a, std::size_t b) { return tall ? costs[b * cols + a] : costs[a * cols + b]; };
    std::vector<bool> used(m, false);
    std::optional<long double> best;
    const auto visit = [&](auto &self, std::size_t a, long double total) -> void {
        if (a == n) {
            if (!best || (maximize ? total > *best : total < *best)) best = total;
            return;
        }
        for (std::size_t b = 0; b < m; ++b) {
            if (used[b] || cell(a, b) == forbidden) continue;
            used[b] = true;
            self(self, a + 1, total + static_cast<long double>(cell(a, b)));
            used[b] = false;
        }
    };
    visit(visit, 0, 0.0L);
    return best;
}

// The total of a result of solveAssignment (1-based columns, 0 for none).
inline long double total_of(const std::vector<double> &costs, std::size_t cols,
                            const std::vector<std::int32_t> &rowToCol) {
    long double t = 0.0L;
    for (std::size_t i = 0; i < rowToCol.size(); ++i)
        if (rowToCol[i] > 0) t += costs[i * cols + static_cast<std::size_t>(rowToCol[i] - 1)];
    return t;
}

// The int32 solver's optimal total; it pads a rectangle with zero cells,
// which leaves the optimum of the rectangle's own cells unchanged, and reads
// the costs with row stride max(rows, cols).
inline std::int64_t int32_total(const std::vector<std::int32_t> &c, std::int32_t rows, std::int32_t cols,
                                bool maximize) {
    const std::int32_t size = std::max(rows, cols);
    std::vector<std::int32_t> strided(static_cast<std::size_t>(size) * size, 0);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j) strided[i * size + j] = c[i * cols + j];
    HungarianProblem p{};
    hungarian_init(&p, strided.data(), rows, cols, maximize ? 1 : 0);
    hungarian_solve(&p);
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j)
            if (p.assignment[i][j] != 0) total += c[i * cols + j];
    hungarian_free(&p);
    return total;
}

}  // namespace quorvex::test
