/*
 * Checks the assignment solver against fixed answers, a separate reference solver and, for small
 * sizes, a search over every permutation. Most tests build a Record from a flat cost array, solve
 * it, then read back the column each row chose and the cost matrix, which solving rewrites in
 * place into reduced costs. Anything needed from the stored costs must therefore be taken before
 * the solve. Small costs are compared with the reference cell by cell, ties included. Near the
 * ends of the int32 range the reference may report itself undefined, so those tests skip such
 * cases or check properties of the result instead.
 */
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/hungarian_oracle.h"
#include "assign/record.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using quorvex::test::brute_force_minimum;
using quorvex::test::is_permutation_of_columns;
using quorvex::test::Matrix;
using quorvex::test::Record;
using quorvex::test::total_of;

constexpr std::int32_t kMax = INT32_MAX;
constexpr std::int32_t kMin = INT32_MIN;

// One fixed problem with its expected answer. chosen[i] is the column row i takes, and it has
// max(rows, cols) entries because the problem is padded to a square: the 2 x 3 case lists three.
struct Worked {
    std::string name;
    std::int32_t rows, cols, mode;
    std::vector<std::int32_t> costs;  // exactly (rows-1)*size + cols entries
    std::vector<std::int32_t> chosen;
    // Left as nullopt when a case pins just the chosen cells; the reduced costs are then still
    // compared with the reference solver's.
    std::optional<Matrix> reduced;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Worked. Failures then show the case name instead of a dump of the struct.
void PrintTo(const Worked &w, std::ostream *os) { *os << w.name; }

class WorkedMatrix : public ::testing::TestWithParam<Worked> {};

// The chosen cells and the reduced costs are the ones this method's order of
// work picks among several optima; callers depend on them.
TEST_P(WorkedMatrix, ChosenCellsAndReducedCosts) {
    const Worked &w = GetParam();
    Record r(w.costs, w.rows, w.cols, w.mode);
    r.solve();
    EXPECT_EQ(r.chosen(), w.chosen);
    if (w.reduced) {
        EXPECT_EQ(r.cost(), *w.reduced);
    }

    const auto o = quorvex::oracle::hungarian(w.costs.data(), w.rows, w.cols, w.mode);
    // A fatal check, so a reference result that does not count as valid stops the case before its
    // matrices are compared.
    ASSERT_TRUE(o.defined && o.checked);
    EXPECT_EQ(r.chosen(), o.chosen);
    EXPECT_EQ(r.cost(), o.cost);
    EXPECT_EQ(r.assignment(), o.assignment);
}

// Several cases hinge on ties. In augmenting_path the columns {2, 0, 1} cost 2 + 2 + 0 = 4 and {1,
// 0, 2} cost 1 + 2 + 1 = 4, yet just the first is accepted. Only mode 1 maximises: the same costs
// give 1 + 2 + 2 = 5 in modes 0 and 2, and 4 + 5 + 2 = 11 in mode 1. The lambda turns each name
// into part of the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Hungarian, WorkedMatrix,
    ::testing::Values(Worked{"all_zero", 3, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2}, Matrix(3, {0, 0, 0})},
                      Worked{"greedy_alone", 3, 3, 0, {4, 1, 3, 2, 0, 5, 3, 2, 2}, {1, 0, 2}, std::nullopt},
                      Worked{"maximise", 3, 3, 1, {4, 1, 3, 2, 0, 5, 3, 2, 2}, {0, 2, 1}, std::nullopt},
                      Worked{"mode_2_minimises", 3, 3, 2, {4, 1, 3, 2, 0, 5, 3, 2, 2}, {1, 0, 2}, std::nullopt},
                      Worked{"mode_minus_1_minimises",
                             3,
                             3,
                             -1,
                             {2, 1, 2, 2, 3, 4, 3, 0, 1},
                             {2, 0, 1},
                             Matrix{{0, 0, 0}, {0, 2, 2}, {2, 0, 0}}},
                      Worked{"augmenting_path",
                             3,
                             3,
                             0,
                             {2, 1, 2, 2, 3, 4, 3, 0, 1},
                             {2, 0, 1},
                             Matrix{{0, 0, 0}, {0, 2, 2}, {2, 0, 0}}},
                      Worked{"later_zero_columns_raised",
                             3,
                             3,
                             0,
                             {0, 0, 1, 1, 1, 1, 2, 2, 2},
                             {0, 2, 1},
                             Matrix{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
                      Worked{"one_by_one", 1, 1, 0, {7}, {0}, Matrix{{0}}},
                      // 3 x 2 read with stride 3: positions 2 and 5 are never read.
                      Worked{"three_by_two", 3, 2, 0, {5, 1, -99, 2, 4, -99, 3, 3}, {1, 0, 2}, std::nullopt},
                      Worked{"two_by_three", 2, 3, 0, {3, 1, 2, 1, 5, 0}, {1, 2, 0}, std::nullopt},
                      // A column offered exactly 2147483647 by every forest row stays
                      // unreached and keeps its older slackSource (here the zero start), so
                      // row 0, not row 1, takes column 2.
                      Worked{"offers_of_int32_max_leave_a_column_unreached",
                             3,
                             3,
                             0,
                             {0, kMax, kMax, 0, kMax, kMax, 0, 0, 0},
                             {2, 0, 1},
                             Matrix{{0, 0, 0}, {0, 0, 0}, {kMax, 0, 0}}}),
    [](const ::testing::TestParamInfo<Worked> &param) { return param.param.name; });

TEST(Hungarian, InitReadsRowStrideSizeAndPadsWithZeros) {
    {
        // The stride is max(3, 2) = 3, so row i starts at costs[3 * i] and the two -99 entries
        // fall in the gap. They must not show up in the stored matrix, whose third column is
        // padding.
        const std::vector<std::int32_t> costs{5, 1, -99, 2, 4, -99, 3, 3};
        Record r(costs, 3, 2, 0);
        EXPECT_EQ(r.p.rows, 3);
        EXPECT_EQ(r.p.cols, 3);
        EXPECT_EQ(r.cost(), (Matrix{{5, 1, 0}, {2, 4, 0}, {3, 3, 0}}));
        EXPECT_EQ(r.assignment(), Matrix(3, {0, 0, 0}));
    }
    {
        // Here the columns set the size, so the padding is a whole third row and no input entry is
        // skipped.
        const std::vector<std::int32_t> costs{3, 1, 2, 1, 5, 0};
        Record r(costs, 2, 3, 0);
        EXPECT_EQ(r.cost(), (Matrix{{3, 1, 2}, {1, 5, 0}, {0, 0, 0}}));
    }
    {
        // maxCost counts the zero padding: with all costs negative it is 0.
        const std::vector<std::int32_t> costs{-3, 99, -2};
        // The stride is 2, so 99 is skipped and the real costs are -3 and -2. Stored values are
        // maxCost - cost: 0 + 3 = 3 and 0 + 2 = 2. Were the padding left out of the maximum, it
        // would be -2 and the first column would hold 1 and 0.
        Record r(costs, 2, 1, 1);
        EXPECT_EQ(r.cost(), (Matrix{{3, 0}, {2, 0}}));
    }
}

TEST(Hungarian, FreeNullsArraysAndKeepsSize) {
    const std::vector<std::int32_t> costs{1, 2, 3, 4, 5, 6};
    HungarianProblem p{};
    hungarian_init(&p, costs.data(), 2, 3, 0);
    hungarian_solve(&p);
    hungarian_free(&p);
    EXPECT_EQ(p.cost, nullptr);
    EXPECT_EQ(p.assignment, nullptr);
    // The sizes stay at the padded 3 x 3 after the release, so the null pointers, not the sizes,
    // tell that the arrays are gone.
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.cols, 3);
    hungarian_free(&p);  // a released record may be released again
}

TEST(Hungarian, EmptyProblem) {
    HungarianProblem p{};
    // With no rows and no columns there is nothing to read, so a null cost pointer is accepted.
    hungarian_init(&p, nullptr, 0, 0, 0);
    EXPECT_EQ(p.rows, 0);
    EXPECT_EQ(p.cols, 0);
    hungarian_solve(&p);
    hungarian_free(&p);
    EXPECT_EQ(p.cost, nullptr);
}

TEST(Hungarian, InputIsNotModified) {
    const std::vector<std::int32_t> costs{2, 1, 2, 2, 3, 4, 3, 0, 1};
    const auto before = costs;
    // Mode 1 matters here: it replaces costs by maxCost - cost, which has to happen in the
    // record's own matrix and not in the caller's array.
    Record r(costs, 3, 3, 1);
    r.solve();
    EXPECT_EQ(costs, before);
}

// Random matrices with many ties, rectangular ones included: the chosen
// cells and reduced costs equal the 32-bit transcription's.
TEST(Hungarian, MatchesTranscriptionOnRandomMatrices) {
    using namespace quorvex::test;
    // A small maximum forces many ties, since costs 0..1 repeat constantly; 1000 gives matrices
    // with few of them.
    for (const int maxCost : {1, 3, 1000}) {
        SCOPED_TRACE("costs 0.." + std::to_string(maxCost));
        for_seeds(1000u * static_cast<unsigned>(maxCost), 600, [&](Rng &rng, std::uint64_t) {
            const int k = uniform_int(rng, 1, 30);
            const bool square = uniform_int(rng, 0, 3) != 0;
            const std::int32_t rows = square ? k : uniform_int(rng, 1, k);
            const std::int32_t cols = square ? k : uniform_int(rng, 1, k);
            const std::int32_t mode = uniform_int(rng, 0, 1);
            const std::int32_t size = std::max(rows, cols);
            // The last row has no gap after it. For 3 x 2 the length is 2 * 3 + 2 = 8, not 9, so a
            // read of a full last row would run past the vector.
            std::vector<std::int32_t> costs(static_cast<std::size_t>((rows - 1) * size + cols));
            for (auto &c : costs) c = uniform_int(rng, 0, maxCost);
            const auto o = quorvex::oracle::hungarian(costs.data(), rows, cols, mode);
            // Costs of at most 1000 are expected to keep the reference valid, so an invalid result
            // fails here, whereas the tests with huge costs skip it.
            ASSERT_TRUE(o.defined && o.checked);
            Record r(costs, rows, cols, mode);
            r.solve();
            ASSERT_EQ(r.chosen(), o.chosen) << rows << "x" << cols << " mode " << mode;
            ASSERT_EQ(r.cost(), o.cost);
        });
    }
}

// The solver falls back to a plain scan of the unmatched rows when its
// shortcut cannot reproduce a tie; the plain scan alone gives the same cells.
TEST(Hungarian, PlainScanMatchesTranscription) {
    using namespace quorvex::test;
    const std::int32_t picks[] = {0, 1, 2, 3, kMax - 1, kMax, 1000};
    for_seeds(42000, 1500, [&](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 1, 30);
        // Chooses the kind of costs: 0 gives 0..3 with many ties, 1 gives 0..1000, and 2 draws
        // from picks, which brings in values at the int32 maximum.
        const int spread = uniform_int(rng, 0, 2);
        std::vector<std::int32_t> costs(static_cast<std::size_t>(k * k));
        for (auto &c : costs) c = spread == 2 ? picks[uniform_int(rng, 0, 6)] : uniform_int(rng, 0, spread ? 1000 : 3);
        const std::int32_t mode = uniform_int(rng, 0, 1);
        const auto o = quorvex::oracle::hungarian(costs.data(), k, k, mode);
        if (!o.defined || !o.checked) return;
        Record r(costs, k, k, mode);
        // Calls the solver directly because hungarian_solve offers no such switch; false turns the
        // shortcut off.
        ASSERT_EQ(quorvex::assign::solve(r.p, false).status, quorvex::assign::Status::solved);
        ASSERT_EQ(r.chosen(), o.chosen);
        ASSERT_EQ(r.cost(), o.cost);
    });
}

// Uses a record of its own, since solving overwrites the costs. In mode 1 the result is already
// maxCost - cost, so the smallest total is the right target in both modes.
Matrix stored_costs_after_init(const std::vector<std::int32_t> &costs, int k, std::int32_t mode) {
    Record r(costs, k, k, mode);
    return r.cost();
}

// The chosen cells form a permutation of minimal total for the stored costs
// (64-bit totals), and the reduced costs are >= 0 with 0 at the chosen cells.
void expect_optimal(const std::vector<std::int32_t> &costs, int k, std::int32_t mode) {
    const Matrix stored = stored_costs_after_init(costs, k, mode);
    Record r(costs, k, k, mode);
    r.solve();
    const auto chosen = r.chosen();
    // Must come before total_of and the loop below: chosen() reports -1 or -2 for a bad row, and
    // those would index outside the matrix. A failure leaves this helper, not the calling test's
    // loop.
    ASSERT_TRUE(is_permutation_of_columns(chosen));
    EXPECT_EQ(total_of(stored, chosen), brute_force_minimum(stored));
    const Matrix reduced = r.cost();
    for (int i = 0; i < k; ++i) {
        EXPECT_EQ(reduced[i][chosen[i]], 0);
        for (int j = 0; j < k; ++j) EXPECT_GE(reduced[i][j], 0);
    }
}

TEST(Hungarian, OptimalAgainstAllPermutations) {
    using namespace quorvex::test;
    for_seeds(77, 400, [](Rng &rng, std::uint64_t) {
        // Seven rows mean 7! = 5040 permutations for each seed, about as far as the full search
        // stays quick.
        const int k = uniform_int(rng, 1, 7);
        const int maxCost = uniform_int(rng, 0, 1) ? 3 : 1000;
        std::vector<std::int32_t> costs(static_cast<std::size_t>(k * k));
        for (auto &c : costs) c = uniform_int(rng, -maxCost, maxCost);
        expect_optimal(costs, k, uniform_int(rng, 0, 1));
    });
}

// Costs at the ends of the int32 range: sums and differences need 33 and
// more bits. The result is still optimal (and the sanitizer build reports
// nothing).
TEST(Hungarian, OptimalAtInt32Extremes) {
    using namespace quorvex::test;
    const std::int32_t picks[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
    for_seeds(5000, 600, [&](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 1, 7);
        std::vector<std::int32_t> costs(static_cast<std::size_t>(k * k));
        const bool anyValue = uniform_int(rng, 0, 2) == 0;
        // About a third of the matrices take arbitrary 32-bit patterns; the rest repeat a few
        // boundary values, which adds ties. In mode 1 a stored cost can be clamped, so optimality
        // is judged on the stored matrix, not on the given costs.
        for (auto &c : costs) c = anyValue ? static_cast<std::int32_t>(rng()) : picks[uniform_int(rng, 0, 6)];
        expect_optimal(costs, k, uniform_int(rng, 0, 1));
    });
}

// Where the 32-bit method stays in range on such costs, the 64-bit solver
// gives its cells and reduced costs, including the ties at 2147483647.
TEST(Hungarian, MatchesTranscriptionNearInt32MaxWhereItIsDefined) {
    using namespace quorvex::test;
    const std::int32_t picks[] = {0, 1, kMax - 1, kMax};
    int compared = 0;
    for_seeds(9000, 3000, [&](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 2, 7);
        std::vector<std::int32_t> costs(static_cast<std::size_t>(k * k));
        for (auto &c : costs) c = picks[uniform_int(rng, 0, 3)];
        const auto o = quorvex::oracle::hungarian(costs.data(), k, k, 0);
        if (!o.defined || !o.checked) return;
        ++compared;
        Record r(costs, k, k, 0);
        r.solve();
        ASSERT_EQ(r.chosen(), o.chosen);
        ASSERT_EQ(r.cost(), o.cost);
    });
    // Seeds where the reference is undefined are skipped silently. Without this floor the test
    // could pass after comparing almost nothing.
    EXPECT_GT(compared, 300);
}

TEST(Hungarian, LargeExtremeProblemsGiveAPermutationWithValidReducedCosts) {
    using namespace quorvex::test;
    for_seeds(123, 20, [](Rng &rng, std::uint64_t) {
        // Too large to try every permutation, so optimality is not measured directly. What is
        // checked is a valid permutation, zeros at the chosen cells and no negative reduced cost.
        const int k = uniform_int(rng, 8, 40);
        std::vector<std::int32_t> costs(static_cast<std::size_t>(k * k));
        for (auto &c : costs)
            c = uniform_int(rng, 0, 1) ? static_cast<std::int32_t>(rng()) : (uniform_int(rng, 0, 1) ? kMin : kMax);
        Record r(costs, k, k, uniform_int(rng, 0, 1));
        r.solve();
        const auto chosen = r.chosen();
        ASSERT_TRUE(is_permutation_of_columns(chosen));
        const Matrix reduced = r.cost();
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(reduced[i][chosen[i]], 0);
            for (int j = 0; j < k; ++j) EXPECT_GE(reduced[i][j], 0);
        }
    });
}

TEST(Hungarian, ValuesThatDoNotFitSaturate) {
    {
        // maxCost - cost = 5 - INT32_MIN needs 33 bits.
        const std::vector<std::int32_t> costs{kMin, 5, 0, kMin + 5};
        Record r(costs, 2, 2, 1);
        // With maxCost 5 the cells are 5 + 2^31, clamped to kMax; 5 - 5 = 0; 5 - 0 = 5; and 5 -
        // (kMin + 5) = 2^31, one above kMax and clamped too.
        EXPECT_EQ(r.cost(), (Matrix{{kMax, 0}, {5, kMax}}));
        r.solve();
        EXPECT_EQ(r.chosen(), (std::vector<std::int32_t>{1, 0}));
    }
    {
        // Reduced costs of 2^32 - 1 off the diagonal.
        const std::vector<std::int32_t> costs{kMin, kMax, kMax, kMin};
        // Taking kMin from each row leaves 0 on the diagonal and kMax - kMin = 4294967295
        // elsewhere, which is written back as kMax.
        Record r(costs, 2, 2, 0);
        r.solve();
        EXPECT_EQ(r.chosen(), (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(r.cost(), (Matrix{{0, kMax}, {kMax, 0}}));
    }
}

}  // namespace
