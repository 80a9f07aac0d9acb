// What the solver's C edges report: a self-check that fails ends the
// process, an out-of-memory outcome prints its one line and returns. (The
// storage failures themselves are met request by request in
// outcome_test.cpp and in a capped process in the memory-exhaustion tests.)
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/hungarian_report.h"
#include "support/solver_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A certificate that does not hold (row 1 matched on a cell of reduced cost
// 1) is not written back, and the edges' report of that outcome ends the
// process with a failure status and one line naming the solver.
TEST(HungarianSelfCheckDeathTest, FailedCheckEndsTheProcessWithFailure) {
    std::int32_t r0[] = {0, 1}, r1[] = {1, 0};
    std::int32_t *rows[] = {r0, r1};
    std::int32_t a0[2] = {}, a1[2] = {};
    std::int32_t *arows[] = {a0, a1};
    HungarianProblem p{2, 2, rows, arows};
    const std::int64_t rowDual[] = {0, 0}, colOffset[] = {0, 0};
    const std::int32_t bad[] = {0, 0}, colToRow[] = {0, 1};
    namespace qa = quorvex::assign;
    EXPECT_EXIT(qa::report(qa::conclude(p, {rowDual, colOffset, bad, colToRow})),
                ::testing::ExitedWithCode(EXIT_FAILURE), "^hungarian_solve: [^\n]*\n$");
}

// The out-of-memory line names the outcome's function and line and the call
// returns; an outcome that names no function (the label matching's table)
// and a solved one print nothing.
TEST(HungarianReport, OutOfMemoryLineAndSilence) {
    namespace qa = quorvex::assign;
    using quorvex::test::out_of_memory_line;
    struct Case {
        qa::Outcome outcome;
        std::string line;
    };
    const Case cases[] = {
        {qa::out_of_memory("hungarian_init", 48), out_of_memory_line("hungarian_init", 48)},
        {qa::out_of_memory("hungarian_solve", 7), out_of_memory_line("hungarian_solve", 7)},
        {qa::out_of_memory(nullptr, 0), ""},
        {qa::kSolved, ""},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        qa::report(c.outcome);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
}

}  // namespace
