// solveAssignment's scratch is what the header states: 24 bytes a line of
// the shorter side, 44 a line of the longer side, and the transposed copy
// (8 rows cols bytes) only for cols < rows < 4 cols. The program counts the
// bytes of the non-throwing array new, through which the library takes it
// (failing_requests.h, every request granted).
#include "quorvex.h"
#include "support/failing_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(RealAssignmentScratch, BytesAreAsTheHeaderStates) {
    struct Shape {
        std::int32_t rows, cols;
    };
    for (const Shape s : {Shape{100, 300}, Shape{300, 300}, Shape{300, 100}, Shape{399, 100}, Shape{400, 100},
                          Shape{1, 100000}, Shape{100000, 1}}) {
        SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
        std::vector<double> costs(static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.cols));
        for (std::size_t e = 0; e < costs.size(); ++e) costs[e] = static_cast<double>(e * 7919 % 1000) / 7.0;
        std::vector<std::int32_t> rowToCol(static_cast<std::size_t>(s.rows));
        const std::int32_t maximize = 0;
        std::int32_t status = -1;
        quorvex::test::with_grants(
            -1, [&] { solveAssignment(costs.data(), &s.rows, &s.cols, &maximize, rowToCol.data(), &status); });
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        const std::size_t shorter = static_cast<std::size_t>(std::min(s.rows, s.cols));
        const std::size_t longer = static_cast<std::size_t>(std::max(s.rows, s.cols));
        const bool copied = s.rows > s.cols && s.rows < 4 * s.cols;
        EXPECT_EQ(quorvex::test::g_bytes, 24 * shorter + 44 * longer + (copied ? 8 * costs.size() : 0));
    }
}

}  // namespace
