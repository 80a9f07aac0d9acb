// solveAssignment with each of its scratch requests refused in turn: the
// status says so and rowToCol is untouched. A tall matrix's transposed copy
// is one of the requests; alone refused, it is read in place instead.
#include "quorvex.h"

#include "support/failing_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using quorvex::test::expect_each_failure_writes_nothing;
using quorvex::test::Guarded;

std::vector<double> costs(std::int32_t rows, std::int32_t cols) {
    std::vector<double> c(static_cast<std::size_t>(rows) * cols);
    for (std::size_t e = 0; e < c.size(); ++e) c[e] = static_cast<double>((e * 7919) % 23) / 4.0;
    return c;
}

TEST(RealAssignmentScratch, EachFailedRequestWritesNothing) {
    for (const auto &[rows, cols] : std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 5}, {4, 9}, {9, 4}}) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        const std::vector<double> c = costs(rows, cols);
        const std::int32_t maximize = 0;
        expect_each_failure_writes_nothing<std::int32_t>(
            static_cast<std::size_t>(rows), 9, [&](Guarded<std::int32_t> &out) {
                std::int32_t status = -7;
                solveAssignment(c.data(), &rows, &cols, &maximize, out.data(), &status);
                return status;
            });
    }
}

TEST(RealAssignmentScratch, ATallMatrixWithoutItsCopyIsReadInPlace) {
    const std::int32_t rows = 9, cols = 4, maximize = 0;
    const std::vector<double> c = costs(rows, cols);
    std::vector<std::int32_t> full(rows), inPlace(rows);
    std::int32_t status = -7;
    solveAssignment(c.data(), &rows, &cols, &maximize, full.data(), &status);
    ASSERT_EQ(status, QUORVEX_STATUS_OK);
    quorvex::test::with_grants(
        0, [&] { solveAssignment(c.data(), &rows, &cols, &maximize, inPlace.data(), &status); }, true);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_EQ(inPlace, full);
}

}  // namespace
