// Failure paths for real: allocations refused by a limited address space in
// a child process, and a self-check that fails.
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/hungarian_report.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// Under AddressSanitizer a refused allocation must come back as null, as it
// does from the plain allocator, instead of ending the process.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ChildResult {
    int status = -1;
    std::string err;
};

std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs body in a child whose address space may grow by only `headroom`
// bytes; body's return value is the child's exit status. Collects the
// child's standard error.
ChildResult run_limited(std::size_t headroom, const std::function<int()> &body) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        dup2(pipefd[1], 2);
        const rlim_t limit = address_space_in_use() + headroom;
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(90);
        _exit(body());
    }
    close(pipefd[1]);
    ChildResult r;
    char buf[512];
    ssize_t got;
    while ((got = read(pipefd[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<std::size_t>(got));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

constexpr std::size_t kHeadroom = 64u << 20;

const std::regex kInitLine(R"(Out of memory in hungarian_init, \(hungarian, line [1-9][0-9]*\)\.
)");
const std::regex kSolveLine(R"(Out of memory in hungarian_solve, \(hungarian, line [1-9][0-9]*\)\.
)");

// A 40000 x 40000 record needs 12.8 GB; one input row of 40000 entries is all
// that is read (rows 1..39999 are padding).
TEST(HungarianOutOfMemory, InitPrintsTheLineAndLeavesAnEmptyRecord) {
    const ChildResult r = run_limited(kHeadroom, [] {
        std::vector<std::int32_t> row(40000, 1);
        HungarianProblem p{};
        hungarian_init(&p, row.data(), 1, 40000, 0);
        if (p.cost != nullptr || p.assignment != nullptr) return 1;
        if (p.rows != 0 || p.cols != 0) return 2;
        hungarian_solve(&p);  // leaves the empty record alone
        if (p.cost != nullptr || p.assignment != nullptr || p.rows != 0) return 3;
        hungarian_free(&p);
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.err, kInitLine)) << r.err;
}

// The solver's first scratch vector already exceeds the headroom; the record
// (whose arrays are never reached before that) is left as it was.
TEST(HungarianOutOfMemory, SolvePrintsTheLineAndLeavesTheRecord) {
    const ChildResult r = run_limited(kHeadroom, [] {
        std::int32_t cell = 7;
        std::int32_t *row[1] = {&cell};
        std::int32_t mark = 3;
        std::int32_t *arow[1] = {&mark};
        HungarianProblem p{40000000, 40000000, row, arow};
        hungarian_solve(&p);
        if (p.rows != 40000000 || p.cols != 40000000 || p.cost != row || p.assignment != arow) return 1;
        if (cell != 7 || mark != 3) return 2;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.err, kSolveLine)) << r.err;
}

TEST(GetOptAssignOutOfMemory, TableRefusedReturnsSilently) {
    const ChildResult r = run_limited(kHeadroom, [] {
        const std::int32_t k = 40000, len = 0, maximise = 1;
        std::vector<std::int32_t> match(k, -5);
        getOptAssign(nullptr, nullptr, &k, &len, &maximise, match.data());
        for (std::int32_t m : match)
            if (m != -5) return 1;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The 36 MB table fits in the headroom, the 72 MB record does not.
TEST(GetOptAssignOutOfMemory, RecordRefusedLeavesMatchUnwritten) {
    // AddressSanitizer serves the record's 12 KB rows from address space it
    // reserved at start-up, which the limit does not cover.
    if (kAddressSanitizer) GTEST_SKIP() << "small blocks come from address space reserved before the limit";
    const ChildResult r = run_limited(kHeadroom, [] {
        const std::int32_t k = 3000, len = 2, maximise = 1;
        const std::int32_t a[] = {1, 2}, b[] = {2, 1};
        std::vector<std::int32_t> match(k, -5);
        getOptAssign(a, b, &k, &len, &maximise, match.data());
        for (std::int32_t m : match)
            if (m != -5) return 1;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.err, kInitLine)) << r.err;
}

// A certificate that does not hold (row 1 matched on a cell of reduced cost
// 1) is not written back, and the edges' report of that outcome ends the
// process with a failure status and one line naming the solver.
TEST(HungarianSelfCheckDeathTest, FailedCheckEndsTheProcessWithFailure) {
    std::int32_t r0[] = {0, 1}, r1[] = {1, 0};
    std::int32_t *rows[] = {r0, r1};
    std::int32_t a0[2] = {}, a1[2] = {};
    std::int32_t *arows[] = {a0, a1};
    HungarianProblem p{2, 2, rows, arows};
    const std::int64_t rowDual[] = {0, 0}, colOffset[] = {0, 0}, colReduction[] = {0, 0};
    const std::int32_t bad[] = {0, 0}, colToRow[] = {0, 1};
    namespace qa = quorvex::assign;
    EXPECT_EXIT(qa::report(qa::conclude(p, {rowDual, colOffset, colReduction, bad, colToRow})),
                ::testing::ExitedWithCode(EXIT_FAILURE), "^hungarian_solve: [^\n]*\n$");
}

// The out-of-memory line names the outcome's function and line and the call
// returns; an outcome that names no function (the label matching's table)
// and a solved one print nothing.
TEST(HungarianReport, OutOfMemoryLineAndSilence) {
    namespace qa = quorvex::assign;
    struct Case {
        qa::Outcome outcome;
        const char *line;
    };
    const Case cases[] = {
        {qa::out_of_memory("hungarian_init", 48), "Out of memory in hungarian_init, (hungarian, line 48).\n"},
        {qa::out_of_memory("hungarian_solve", 7), "Out of memory in hungarian_solve, (hungarian, line 7).\n"},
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
