// solveAssignment against the int32 solver on whole-number costs, squares and
// rectangles up to 300 lines: the optimal totals must be equal (both exact).
#include "quorvex.h"

#include "assign/real_assignment_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using quorvex::test::Rng;
using quorvex::test::uniform_int;

TEST(RealAssignmentLarge, WholeNumberTotalsEqualTheInt32Solvers) {
    quorvex::test::for_seeds(500, 300, [](Rng &rng, std::uint64_t) {
        const std::int32_t k = std::vector<std::int32_t>{1, 2, 17, 64, 150, 300}[uniform_int(rng, 0, 5)];
        const int shape = uniform_int(rng, 0, 2);
        // Shape 0 is square, 1 wide and 2 tall; k = 300 gives 100 x 300 for shape 1. The max keeps
        // a side of at least one line when k / 3 rounds down to 0, as for k = 2.
        const std::int32_t rows = shape == 1 ? std::max(1, k / 3) : k, cols = shape == 2 ? std::max(1, k / 3) : k;
        const std::int32_t high = std::vector<std::int32_t>{9, 1000, 1000000}[uniform_int(rng, 0, 2)];
        const bool negative = uniform_int(rng, 0, 1) == 1, maximize = uniform_int(rng, 0, 1) == 1;
        std::vector<std::int32_t> c(static_cast<std::size_t>(rows) * cols);
        std::vector<double> d(c.size());
        for (std::size_t e = 0; e < c.size(); ++e) {
            c[e] = uniform_int(rng, negative ? -high : 0, high);
            // Every int32 is exact as a double, so both solvers get identical costs.
            d[e] = c[e];
        }
        std::vector<std::int32_t> rowToCol(static_cast<std::size_t>(rows), -7);
        std::int32_t status = -7;
        const std::int32_t max = maximize ? 1 : 0;
        solveAssignment(d.data(), &rows, &cols, &max, rowToCol.data(), &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        std::int64_t total = 0;
        // Columns are 1-based and 0 marks an unmatched row, so a 300 x 100 problem adds up at most
        // 100 cells.
        for (std::int32_t i = 0; i < rows; ++i)
            if (rowToCol[i] > 0) total += c[i * cols + rowToCol[i] - 1];
        // Only totals are compared, because tied costs can give several optimal assignments.
        EXPECT_EQ(total, quorvex::test::int32_total(c, rows, cols, maximize)) << rows << " x " << cols;
    });
}

}  // namespace
