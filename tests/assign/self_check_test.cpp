// The solver's self-check on hand-made results: each breaks one condition
// of the certificate, and one is right. Only a certificate that holds is
// written back into the record.
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace qa = quorvex::assign;
using quorvex::test::Matrix;
using quorvex::test::Record;

struct Result {
    std::string name;
    std::vector<std::int32_t> costs;  // 2 x 2, row by row
    std::vector<std::int64_t> rowDual, colOffset;
    std::vector<std::int32_t> rowToCol, colToRow;
    bool holds;
};

void PrintTo(const Result &r, std::ostream *os) { *os << r.name; }

const std::vector<std::int64_t> kZero{0, 0};
const std::vector<std::int32_t> kDiagonal{0, 1};

class SelfCheck : public ::testing::TestWithParam<Result> {};

TEST_P(SelfCheck, CertifiesAndWritesBackOnlyARightResult) {
    const Result &r = GetParam();
    Record record(r.costs, 2, 2, 0);
    const qa::Certificate c{r.rowDual.data(), r.colOffset.data(), r.rowToCol.data(), r.colToRow.data()};
    EXPECT_EQ(qa::certifies(record.p, c), r.holds);

    const Matrix costs = record.cost(), cleared = record.assignment();
    const qa::Outcome o = qa::conclude(record.p, c);
    if (!r.holds) {
        EXPECT_EQ(o.status, qa::Status::failed_check);
        EXPECT_EQ(o.function, nullptr);
        EXPECT_EQ(record.cost(), costs);
        EXPECT_EQ(record.assignment(), cleared);
        return;
    }
    EXPECT_EQ(o.status, qa::Status::solved);
    EXPECT_EQ(record.chosen(), r.rowToCol);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t l = 0; l < 2; ++l) EXPECT_EQ(record.cost()[k][l], costs[k][l] + r.colOffset[l] - r.rowDual[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Hungarian, SelfCheck,
    ::testing::Values(
        Result{"right", {0, 1, 1, 0}, kZero, kZero, kDiagonal, kDiagonal, true},
        // Column duals of 3 in both columns: the number of non-zero ones is
        // not what certifies a square result.
        Result{"every_column_raised", {0, 1, 1, 0}, {3, 3}, {3, 3}, kDiagonal, kDiagonal, true},
        // Tight on the diagonal, the total 4 is not the minimum 0.
        Result{"negative_reduced_cost", {2, 0, 0, 2}, {2, 2}, kZero, kDiagonal, kDiagonal, false},
        Result{"matched_cell_not_tight", {0, 1, 1, 0}, kZero, kZero, {1, 0}, {1, 0}, false},
        // Every reduced cost is 0 and both matched cells are tight.
        Result{"two_rows_in_one_column", {0, 0, 0, 0}, kZero, kZero, {0, 0}, kDiagonal, false},
        Result{"two_rows_in_one_column_whose_row_is_the_second", {0, 0, 0, 0}, kZero, kZero, {0, 0}, {1, 1}, false},
        Result{"unmatched_row", {0, 0, 0, 0}, kZero, kZero, {0, -1}, {0, -1}, false},
        Result{"row_beyond_the_last_column", {0, 0, 0, 0}, kZero, kZero, {0, 2}, kDiagonal, false},
        // A permutation whose inverse the solver did not keep: the solver
        // itself is broken, even if the cells were right.
        Result{"inverse_that_does_not_match", {0, 0, 0, 0}, kZero, kZero, kDiagonal, {1, 0}, false}),
    [](const ::testing::TestParamInfo<Result> &param) { return param.param.name; });

}  // namespace
