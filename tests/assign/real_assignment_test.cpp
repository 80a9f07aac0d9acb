// solveAssignment: worked cases, the status table, the self-check on
// hand-made results, and the totals against an exhaustive search.
#include "quorvex.h"

#include "assign/real_assignment.h"
#include "assign/real_assignment_oracle.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace real = quorvex::assign::real;
using quorvex::test::best_total;
using quorvex::test::Guarded;
using quorvex::test::Rng;
using quorvex::test::total_of;
using quorvex::test::uniform_int;

// A cell that must not be chosen is marked with an infinity whose sign depends on the direction:
// +inf when minimising, -inf when maximising. The infinity of the other sign is an invalid cost,
// as the status table below expects.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Outside the range a solve may write: a result holds 0 for a row left out or a column number from
// 1 up. An entry still at -7 after the call was therefore not written.
constexpr std::int32_t kUnwritten = -7;

// What one call through the C edge left behind. Columns in rowToCol count from 1, with 0 for a row
// that got none, unlike the 0-based arrays of the self-check cases further down.
struct Answer {
    std::int32_t status;
    std::vector<std::int32_t> rowToCol;
    bool untouched;  // rowToCol still all kUnwritten, guards intact
};

// Runs solveAssignment the way a C caller would, with each argument behind a pointer, and gathers
// the outputs. The output array is prefilled and sits between guards, so a partial write or one
// past either end shows up in the answer.
Answer solve(const std::vector<double> &costs, std::int32_t rows, std::int32_t cols, bool maximize = false) {
    // A negative row count cast straight to size_t would become an enormous length, so it gets an
    // empty output array while the call still receives the negative value.
    const std::size_t cells = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    Guarded<std::int32_t> out(cells, kUnwritten);
    std::int32_t status = kUnwritten;
    const std::int32_t max = maximize ? 1 : 0;
    // An empty cost list goes in as a null pointer, so a case with an empty or negative side also
    // shows that no cost is read there.
    solveAssignment(costs.empty() ? nullptr : costs.data(), &rows, &cols, &max, out.data(), &status);
    // With no rows both vectors are empty and equal, so `untouched` then rests on the guards
    // alone.
    return {status, out.values(), out.values() == std::vector<std::int32_t>(cells, kUnwritten) && out.guards_intact()};
}

// ---- Worked cases ----------------------------------------------------------

struct Worked {
    // Costs are listed row by row. For a maximised case they are given as they stand, not negated.
    std::string name;
    std::int32_t rows, cols;
    std::vector<double> costs;
    bool maximize;
    std::vector<std::int32_t> rowToCol;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the bytes of the struct.
void PrintTo(const Worked &w, std::ostream *os) { *os << w.name; }

class WorkedCases : public ::testing::TestWithParam<Worked> {};

// The assignment itself is compared, not its total, so a case added to the table must have a
// single optimum; with a tie, the expected columns would depend on how the solver breaks it.
TEST_P(WorkedCases, GiveTheOnlyOptimum) {
    const Worked &w = GetParam();
    const std::vector<double> before = w.costs;
    const Answer a = solve(w.costs, w.rows, w.cols, w.maximize);
    EXPECT_EQ(a.status, QUORVEX_STATUS_OK);
    EXPECT_EQ(a.rowToCol, w.rowToCol);
    EXPECT_EQ(w.costs, before);
}

INSTANTIATE_TEST_SUITE_P(
    RealAssignment, WorkedCases,
    ::testing::Values(Worked{"one_cell", 1, 1, {2.5}, false, {1}},
                      // The certificate of a rectangle needs clause (d) to
                      // tell these two apart.
                      Worked{"one_row_takes_the_cheaper_column", 1, 2, {3.0, 1.0}, false, {2}},
                      Worked{"one_column_takes_the_cheaper_row", 2, 1, {3.0, 1.0}, false, {0, 1}},
                      Worked{"one_row_maximised", 1, 3, {3.0, 1.0, 7.5}, true, {3}},
                      Worked{"fractional", 3, 3, {0.4, 0.1, 0.3, 0.2, 0.0, 0.5, 0.3, 0.2, 0.25}, false, {2, 1, 3}},
                      Worked{"negative", 2, 2, {-1.0, -3.0, -2.0, -5.0}, false, {1, 2}},
                      Worked{"forbidden_cells_force_the_rest",
                             3,
                             3,
                             {kInf, 1.0, kInf, 0.5, kInf, kInf, kInf, 9.0, 2.0},
                             false,
                             {2, 1, 3}},
                      Worked{"maximised_with_forbidden_cells", 2, 3, {-kInf, 1.0, 4.0, 5.0, -kInf, 6.0}, true, {3, 1}},
                      Worked{"wide", 2, 4, {5.0, 4.0, 1.0, 9.0, 1.5, 2.0, 0.5, 3.0}, false, {3, 1}},
                      Worked{
                          "tall_leaves_rows_out", 4, 2, {5.0, 1.5, 4.0, 2.0, 1.0, 0.5, 9.0, 3.0}, false, {2, 0, 1, 0}},
                      Worked{"huge_costs_of_finite_spread", 2, 2, {1e308, -1e307, 0.0, 1e308}, false, {2, 1}}),
    [](const ::testing::TestParamInfo<Worked> &param) { return param.param.name; });

// ---- Statuses --------------------------------------------------------------

struct StatusCase {
    std::string name;
    std::int32_t rows, cols;
    std::vector<double> costs;
    bool maximize;
    std::int32_t status;
};
void PrintTo(const StatusCase &s, std::ostream *os) { *os << s.name; }

class Statuses : public ::testing::TestWithParam<StatusCase> {};

// Each status other than OK must leave the whole output array at its fill value, so a caller can't
// find half an assignment there.
TEST_P(Statuses, WriteTheStatusAndNothingElse) {
    const StatusCase &s = GetParam();
    const Answer a = solve(s.costs, s.rows, s.cols, s.maximize);
    EXPECT_EQ(a.status, s.status);
    EXPECT_TRUE(a.untouched);
}

// In "spread_overflows" both costs are finite but their difference, 2e308, exceeds the largest
// double. In "two_rows_on_one_column" a 3 x 2 matrix has to fill both columns and column 2 is
// wholly forbidden. In "hall_violation_found_late" rows 2 and 3 can each use column 1 alone. In
// "duals_overflow" the forbidden cell leaves just the diagonal, whose total is 3.4e308.
INSTANTIATE_TEST_SUITE_P(
    RealAssignment, Statuses,
    ::testing::Values(
        StatusCase{"negative_rows", -1, 2, {}, false, QUORVEX_STATUS_NEGATIVE_N},
        StatusCase{"negative_cols", 2, -1, {}, false, QUORVEX_STATUS_NEGATIVE_N},
        StatusCase{"nan", 2, 2, {1.0, kNaN, 0.0, 1.0}, false, QUORVEX_STATUS_INVALID_COST},
        StatusCase{"minus_inf_minimised", 1, 2, {-kInf, 1.0}, false, QUORVEX_STATUS_INVALID_COST},
        StatusCase{"plus_inf_maximised", 1, 2, {kInf, 1.0}, true, QUORVEX_STATUS_INVALID_COST},
        StatusCase{"spread_overflows", 1, 2, {-1e308, 1e308}, false, QUORVEX_STATUS_INVALID_COST},
        // An invalid entry is found before the infeasibility would be.
        StatusCase{"invalid_before_infeasible", 2, 2, {kInf, kInf, kNaN, kInf}, false, QUORVEX_STATUS_INVALID_COST},
        StatusCase{"every_cell_forbidden", 2, 2, {kInf, kInf, kInf, kInf}, false, QUORVEX_STATUS_INFEASIBLE},
        StatusCase{"a_row_forbidden", 2, 3, {1.0, 2.0, 3.0, kInf, kInf, kInf}, false, QUORVEX_STATUS_INFEASIBLE},
        StatusCase{"two_rows_on_one_column", 3, 2, {1.0, kInf, 2.0, kInf, 3.0, kInf}, false, QUORVEX_STATUS_INFEASIBLE},
        StatusCase{"hall_violation_found_late",
                   3,
                   3,
                   {1.0, 2.0, 3.0, 1.0, kInf, kInf, 2.0, kInf, kInf},
                   false,
                   QUORVEX_STATUS_INFEASIBLE},
        StatusCase{"maximised_forbidden", 2, 2, {-kInf, 1.0, -kInf, 2.0}, true, QUORVEX_STATUS_INFEASIBLE},
        // Finite spread, but the only assignment's total, and with it a
        // dual, leaves the doubles: the result cannot be certified.
        StatusCase{"duals_overflow", 2, 2, {1.7e308, kInf, 8.5e307, 1.7e308}, false, QUORVEX_STATUS_FAILED_CHECK}),
    [](const ::testing::TestParamInfo<Statuses::ParamType> &param) { return param.param.name; });

// With no columns each row is reported as left out (0), and with no rows there is nothing to
// report; both count as solved.
TEST(RealAssignment, EmptySidesAreSolvedWithNoCostsRead) {
    Answer a = solve({}, 3, 0);
    EXPECT_EQ(a.status, QUORVEX_STATUS_OK);
    EXPECT_EQ(a.rowToCol, (std::vector<std::int32_t>{0, 0, 0}));
    a = solve({}, 0, 5);
    EXPECT_EQ(a.status, QUORVEX_STATUS_OK);
    // The sign of both sides has to be tested before the shortcut for an empty side, or zero rows
    // would hide the negative column count.
    a = solve({}, 0, -1);
    EXPECT_EQ(a.status, QUORVEX_STATUS_NEGATIVE_N);
}

// ---- The self-check on hand-made results -----------------------------------

struct CheckCase {
    std::string name;
    std::size_t rows, cols;
    std::vector<double> costs;
    // The reduced cost of a cell is its cost minus its row's dual minus its column's dual. In
    // "right_wide", costs 3 and 1 with row dual 1 and zero column duals give 2 and 0, and the
    // chosen cell is the one at 0.
    std::vector<double> rowDual, colDual;
    std::vector<std::int32_t> rowToCol, colToRow;  // 0-based, -1 for none
    bool holds;
};
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class SelfCheck : public ::testing::TestWithParam<CheckCase> {};

// Feeds the certificate straight to the check without running the solver, so each condition can be
// broken by itself. The certificate holds bare pointers into the case, which outlives the call.
TEST_P(SelfCheck, CertifiesOnlyARightResult) {
    const CheckCase &c = GetParam();
    const real::Costs costs{c.costs.data(), c.rows, c.cols, false};
    const real::Certificate cert{c.rowDual.data(), c.colDual.data(), c.rowToCol.data(), c.colToRow.data()};
    // The tolerance must stay above the 1e-10 errors of "within_tau", which leave one diagonal
    // cell at -1e-10 and the other at +1e-10 and still have to pass.
    EXPECT_EQ(real::certifies(costs, cert, 1e-9), c.holds);
}

// In "a_negative_reduced_cost" the off-diagonal cells come to 0 - 2 = -2. In
// "d_unused_column_with_a_dual" the reduced costs are 3 - 3 - 0 = 0 and 1 - 3 + 2 = 0, so nothing
// but the dual of -2 on the unused column gives the wrong choice away. The tall case mirrors this,
// with the nonzero dual on the unused row.
INSTANTIATE_TEST_SUITE_P(
    RealAssignment, SelfCheck,
    ::testing::Values(
        CheckCase{"right_square", 2, 2, {0.0, 1.0, 1.0, 0.0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, true},
        CheckCase{"right_wide", 1, 2, {3.0, 1.0}, {1.0}, {0.0, 0.0}, {1}, {-1, 0}, true},
        CheckCase{"right_tall", 2, 1, {3.0, 1.0}, {0.0, 0.0}, {1.0}, {-1, 0}, {1}, true},
        CheckCase{"within_tau", 2, 2, {0.0, 1.0, 1.0, 0.0}, {1e-10, 0}, {0, -1e-10}, {0, 1}, {0, 1}, true},
        CheckCase{"forbidden_cells_are_not_checked", 1, 2, {kInf, 1.0}, {1.0}, {0.0, 0.0}, {1}, {-1, 0}, true},
        // (a): tight on the diagonal, total 4 where 0 is the minimum.
        CheckCase{"a_negative_reduced_cost", 2, 2, {2.0, 0.0, 0.0, 2.0}, {2, 2}, {0, 0}, {0, 1}, {0, 1}, false},
        // (b)
        CheckCase{"b_chosen_cell_not_tight", 2, 2, {0.0, 1.0, 1.0, 0.0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, false},
        CheckCase{"b_chosen_cell_forbidden", 1, 2, {kInf, 1.0}, {1.0}, {0.0, 0.0}, {0}, {0, -1}, false},
        // (c)
        CheckCase{"c_two_rows_in_one_column", 2, 2, {0.0, 0.0, 0.0, 0.0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, false},
        CheckCase{"c_unmatched_row_of_a_wide_matrix",
                  2,
                  3,
                  {0, 0, 0, 0, 0, 0},
                  {0, 0},
                  {0, 0, 0},
                  {0, -1},
                  {0, -1, -1},
                  false},
        CheckCase{"c_column_beyond_the_last", 1, 2, {0.0, 0.0}, {0.0}, {0.0, 0.0}, {2}, {-1, -1}, false},
        CheckCase{"c_extra_row_of_a_tall_matrix", 3, 1, {0.0, 0.0, 0.0}, {0, 0, 0}, {0.0}, {0, 0, -1}, {0}, false},
        // (d): the worse column passes (a)-(c) with a positive dual on the
        // unused one, or with a dual pushed above zero.
        CheckCase{"d_unused_column_with_a_dual", 1, 2, {3.0, 1.0}, {3.0}, {0.0, -2.0}, {0}, {0, -1}, false},
        CheckCase{"d_dual_above_zero", 1, 2, {3.0, 1.0}, {0.0}, {3.0, 1.0}, {0}, {0, -1}, false},
        CheckCase{"d_unused_row_of_a_tall_matrix", 2, 1, {3.0, 1.0}, {0.0, -2.0}, {3.0}, {0, -1}, {0}, false}),
    [](const ::testing::TestParamInfo<SelfCheck::ParamType> &param) { return param.param.name; });

// ---- Against the exhaustive search ---------------------------------------

// A random problem: each cell forbidden with probability `forbidden`, else a
// multiple of 1/8 from a range that makes ties common (`narrow`) or one up
// to 2^40 (sums exact either way).
std::vector<double> eighths(Rng &rng, std::size_t cells, bool narrow, double forbidden, bool maximize) {
    std::vector<double> c(cells);
    std::bernoulli_distribution off(forbidden);
    // The bounds are in eighths, so 2^43 here is 2^40 after the division. A sum of up to eight
    // such values stays within 2^46 eighths, far below the 2^53 up to which a double holds each
    // integer.
    std::uniform_int_distribution<std::int64_t> wide(-(std::int64_t{1} << 43), std::int64_t{1} << 43);
    for (double &x : c) {
        if (off(rng)) {
            // The sign has to follow the direction, or the solver would report an invalid cost
            // instead of treating the cell as forbidden.
            x = maximize ? -kInf : kInf;
            continue;
        }
        // The narrow range has just 33 values, from -2 to 2 in steps of 1/8.
        x = narrow ? uniform_int(rng, -16, 16) / 8.0 : static_cast<double>(wide(rng)) / 8.0;
    }
    return c;
}

// Checks the shape of a result, not its cost: columns in range, none used twice, and the smaller
// side fully matched. A failed ASSERT leaves this function alone, and the caller goes on.
void expect_valid_result(const Answer &a, std::size_t rows, std::size_t cols) {
    std::vector<bool> used(cols, false);
    std::size_t chosen = 0;
    for (std::int32_t j : a.rowToCol) {
        ASSERT_GE(j, 0);
        // Must come before `used` is indexed with j - 1.
        ASSERT_LE(static_cast<std::size_t>(j), cols);
        if (j == 0) continue;
        EXPECT_FALSE(used[j - 1]);
        used[j - 1] = true;
        ++chosen;
    }
    // Leaving out more rows than necessary would pass the checks above, so the count is compared
    // as well.
    EXPECT_EQ(chosen, std::min(rows, cols));
}

// Compares totals and not columns, since ties allow several optimal assignments. One side stays at
// 6 or less, the other reaches 9.
TEST(RealAssignment, ExactTotalsEqualTheExhaustiveSearch) {
    quorvex::test::for_seeds(100, 600, [](Rng &rng, std::uint64_t) {
        // Picks which side may be the longer one, not the shape itself: both ranges start at 1, so
        // a "wide" draw can still give 6 rows and 1 column.
        const bool wideShape = uniform_int(rng, 0, 1) == 1;
        const std::size_t rows = static_cast<std::size_t>(uniform_int(rng, 1, wideShape ? 6 : 9));
        const std::size_t cols = static_cast<std::size_t>(uniform_int(rng, 1, wideShape ? 9 : 6));
        if (rows > 8 && cols > 8) return;
        const bool maximize = uniform_int(rng, 0, 1) == 1;
        const double forbidden = std::array<double, 3>{0.0, 0.2, 0.6}[uniform_int(rng, 0, 2)];
        const std::vector<double> c = eighths(rng, rows * cols, uniform_int(rng, 0, 1) == 1, forbidden, maximize);
        const auto best = best_total(c, rows, cols, maximize);
        const Answer a = solve(c, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), maximize);
        // The search yields no total when each full assignment meets a forbidden cell; the solver
        // must then say infeasible and write nothing.
        if (!best) {
            EXPECT_EQ(a.status, QUORVEX_STATUS_INFEASIBLE);
            EXPECT_TRUE(a.untouched);
            return;
        }
        ASSERT_EQ(a.status, QUORVEX_STATUS_OK);
        expect_valid_result(a, rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            if (a.rowToCol[i] > 0) {
                // The result counts columns from 1, hence the - 1; fabs covers the forbidden mark
                // of either direction.
                EXPECT_NE(std::fabs(c[i * cols + a.rowToCol[i] - 1]), kInf);
            }
        // Exact equality is sound here because the costs are multiples of 1/8 whose sums do not
        // round.
        EXPECT_EQ(total_of(c, cols, a.rowToCol), *best);
    });
}

// Covers 7 x 7 and 8 x 8, which the test above can't draw because one of its sides stops at 6.
TEST(RealAssignment, SquaresUpToEightEqualTheExhaustiveSearch) {
    quorvex::test::for_seeds(900, 40, [](Rng &rng, std::uint64_t) {
        const std::size_t k = static_cast<std::size_t>(uniform_int(rng, 7, 8));
        const std::vector<double> c = eighths(rng, k * k, true, 0.1, false);
        const auto best = best_total(c, k, k, false);
        const Answer a = solve(c, static_cast<std::int32_t>(k), static_cast<std::int32_t>(k));
        if (!best) {
            EXPECT_EQ(a.status, QUORVEX_STATUS_INFEASIBLE);
            return;
        }
        ASSERT_EQ(a.status, QUORVEX_STATUS_OK);
        EXPECT_EQ(total_of(c, k, a.rowToCol), *best);
    });
}

// Sums of these costs do round, so the total is compared within a bound. No cell is forbidden, so
// each problem has a solution and the status must be OK.
TEST(RealAssignment, ArbitraryRealsAreWithinTheBound) {
    quorvex::test::for_seeds(2000, 300, [](Rng &rng, std::uint64_t) {
        const std::size_t rows = static_cast<std::size_t>(uniform_int(rng, 1, 7));
        const std::size_t cols = static_cast<std::size_t>(uniform_int(rng, 1, 7));
        const double scale = std::pow(10.0, uniform_int(rng, -6, 12));
        std::vector<double> c(rows * cols);
        for (double &x : c) x = quorvex::test::uniform_real(rng, -scale, scale);
        const bool maximize = uniform_int(rng, 0, 1) == 1;
        const auto best = best_total(c, rows, cols, maximize);
        const Answer a = solve(c, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), maximize);
        ASSERT_EQ(a.status, QUORVEX_STATUS_OK);
        expect_valid_result(a, rows, cols);
        const real::Costs costs{c.data(), rows, cols, maximize};
        const double tau = real::tolerance(costs, real::summarise(costs).magnitude);
        // If each reduced cost may be off by tau, the chosen cells can total up to k tau above the
        // dual sum and a rival's k cells k tau below it, where k is the smaller side. That is a
        // gap of 2k tau; the bound uses the larger side, so a 3 x 7 problem is allowed 14 tau. The
        // last term grows with the costs and leaves room for rounding in the sums.
        EXPECT_LE(std::fabs(static_cast<double>(total_of(c, cols, a.rowToCol) - *best)),
                  2.0 * static_cast<double>(std::max(rows, cols)) * tau + 4 * scale * 1e-16);
    });
}

// Negating a double is exact, so both calls describe the same problem. Comparing columns and not
// totals also requires both directions to make the same choices.
TEST(RealAssignment, MaximisingIsMinimisingTheNegatedCosts) {
    quorvex::test::for_seeds(3000, 50, [](Rng &rng, std::uint64_t) {
        const std::int32_t rows = uniform_int(rng, 1, 30), cols = uniform_int(rng, 1, 30);
        // `negated` takes its length from `c`, declared just before it in the same statement, so
        // their order matters.
        std::vector<double> c(static_cast<std::size_t>(rows * cols)), negated(c.size());
        for (std::size_t e = 0; e < c.size(); ++e) {
            c[e] = quorvex::test::uniform_real(rng, -1.0, 1.0);
            negated[e] = -c[e];
        }
        EXPECT_EQ(solve(c, rows, cols, true).rowToCol, solve(negated, rows, cols, false).rowToCol);
    });
}

// Calls the core directly with the same tolerance for both ways of reading, so the reading is the
// sole difference between the runs.
TEST(RealAssignment, ATallMatrixReadInPlaceGivesWhatItsCopyGives) {
    quorvex::test::for_seeds(4000, 30, [](Rng &rng, std::uint64_t) {
        const std::size_t cols = static_cast<std::size_t>(uniform_int(rng, 1, 40));
        // Adding at least 1 keeps the matrix strictly taller than wide.
        const std::size_t rows = cols + static_cast<std::size_t>(uniform_int(rng, 1, 60));
        std::vector<double> c(rows * cols);
        // About a quarter of the cells are forbidden, so some draws may have no solution; both
        // readings must then agree on that result too.
        for (double &x : c) x = uniform_int(rng, 0, 3) == 0 ? kInf : quorvex::test::uniform_real(rng, 0.0, 1.0);
        const real::Costs costs{c.data(), rows, cols, false};
        const double tau = real::tolerance(costs, real::summarise(costs).magnitude);
        // Both arrays start from the same fill, so entries that neither run writes compare equal.
        std::vector<std::int32_t> copied(rows, kUnwritten), inPlace(rows, kUnwritten);
        const real::Result r1 = real::solve(costs, tau, copied.data(), real::TallReading::copy);
        const real::Result r2 = real::solve(costs, tau, inPlace.data(), real::TallReading::in_place);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(copied, inPlace);
    });
}

// The costs take five values, 0 to 2 in steps of 0.5, over 2700 cells, so equal columns mean that
// ties are broken the same way on each call and that nothing carries over from the call before.
TEST(RealAssignment, RepeatedCallsAgree) {
    Rng rng(7);
    std::vector<double> c(60 * 45);
    for (double &x : c) x = uniform_int(rng, 0, 4) / 2.0;  // many ties
    const Answer first = solve(c, 60, 45);
    ASSERT_EQ(first.status, QUORVEX_STATUS_OK);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(solve(c, 60, 45).rowToCol, first.rowToCol);
}

}  // namespace
