// The outcome the solver and the label matching hand back when the k-th
// storage request of a call is refused, for every k: the scratch comes
// through the array new of failing_requests.h, the record's arrays through
// calloc, which this program's link routes to __wrap_calloc. The C edges
// print exactly the line the outcome names.
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/label_matching.h"
#include "assign/record.h"
#include "support/failing_requests.h"
#include "support/host_vectors.h"
#include "support/solver_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern "C" void *__real_calloc(std::size_t count, std::size_t size);
extern "C" void *__wrap_calloc(std::size_t count, std::size_t size) {
    return quorvex::test::grant_request() ? __real_calloc(count, size) : nullptr;
}

namespace {

namespace qa = quorvex::assign;
using quorvex::test::Guarded;
using quorvex::test::Matrix;
using quorvex::test::Record;
using quorvex::test::with_grants;

const std::vector<std::int32_t> kCosts{4, 1, 3, 2, 0, 5, 3, 2, 2};

// Line `line` of a source file of the library.
std::string source_line(const char *file, int line) {
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + "/" + file);
    std::string text;
    for (int i = 0; i < line && std::getline(in, text); ++i) {
    }
    return in ? text : std::string();
}

// An out-of-memory outcome naming `function` at a line of `file` that
// allocates: the line the message will show is where the request was made.
void expect_site(const qa::Outcome &o, const char *function, const char *file) {
    ASSERT_EQ(o.status, qa::Status::out_of_memory);
    ASSERT_NE(o.function, nullptr);
    EXPECT_STREQ(o.function, function);
    EXPECT_NE(source_line(file, o.line).find("__LINE__"), std::string::npos)
        << file << " line " << o.line << ": " << source_line(file, o.line);
}

std::string line_of(const qa::Outcome &o) {
    if (o.status != qa::Status::out_of_memory || !o.function) return "";
    return quorvex::test::out_of_memory_line(o.function, o.line);
}

// What stderr receives while `call` runs with `grants` requests granted.
template <class Call>
std::string printed(long grants, const Call &call) {
    testing::internal::CaptureStderr();
    with_grants(grants, call);
    return testing::internal::GetCapturedStderr();
}

TEST(BuildOutcome, EachRefusedRequestNamesItsSiteAndLeavesAnEmptyRecord) {
    HungarianProblem whole{};
    qa::Outcome o{};
    const long requests = with_grants(-1, [&] { o = qa::build(whole, kCosts.data(), 3, 3, 0); });
    qa::release(whole);
    ASSERT_EQ(o.status, qa::Status::solved);

    std::vector<int> lines;
    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(grants);
        HungarianProblem p{-1, -1, nullptr, nullptr};
        with_grants(grants, [&] { o = qa::build(p, kCosts.data(), 3, 3, 0); });
        expect_site(o, "hungarian_init", "src/assign/hungarian_init.cpp");
        EXPECT_TRUE(p.rows == 0 && p.cols == 0 && p.cost == nullptr && p.assignment == nullptr);
        lines.push_back(o.line);

        HungarianProblem q{};
        EXPECT_EQ(printed(grants, [&] { hungarian_init(&q, kCosts.data(), 3, 3, 0); }), line_of(o));
        hungarian_free(&q);
    }
    // The two pointer arrays, then a cost row and an assignment row per row,
    // every row from the same two sites.
    ASSERT_EQ(requests, 8);
    EXPECT_TRUE(lines[0] < lines[1] && lines[1] < lines[2] && lines[2] < lines[3]);
    for (long r = 4; r < requests; ++r) EXPECT_EQ(lines[r], lines[2 + r % 2]);
}

TEST(SolveOutcome, EachRefusedRequestNamesItsSiteAndLeavesTheRecord) {
    Record r(kCosts, 3, 3, 0);
    r.p.assignment[1][2] = 3;  // a solve that started would clear it
    const Matrix cost = r.cost(), assignment = r.assignment();

    Record whole(kCosts, 3, 3, 0);
    qa::Outcome o{};
    const long requests = with_grants(-1, [&] { o = qa::solve(whole.p); });
    ASSERT_EQ(o.status, qa::Status::solved);
    ASSERT_GT(requests, 0);

    int last = 0;
    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(grants);
        with_grants(grants, [&] { o = qa::solve(r.p); });
        expect_site(o, "hungarian_solve", "src/assign/hungarian_solve.cpp");
        EXPECT_GT(o.line, last) << "each array has a site of its own, in the order obtained";
        last = o.line;
        EXPECT_EQ(r.cost(), cost);
        EXPECT_EQ(r.assignment(), assignment);
        EXPECT_EQ(printed(grants, [&] { hungarian_solve(&r.p); }), line_of(o));
        EXPECT_EQ(r.cost(), cost);
    }
    EXPECT_EQ(qa::solve(r.p).status, qa::Status::solved);
    EXPECT_EQ(r.chosen(), (std::vector<std::int32_t>{1, 0, 2}));
}

// The table first, then the record, then the solver's scratch: at every
// refused request the outcome is the one of the kernel function whose
// request it was, and match stays unwritten.
TEST(MatchLabelsOutcome, EachRefusedRequestGivesItsKernelsOutcomeAndWritesNothing) {
    const std::vector<std::int32_t> a{1, 2, 3, 1, 2}, b{2, 3, 1, 2, 1};
    const std::int32_t k = 3, len = 5, maximise = 1;
    std::vector<std::int32_t> table(9, 0);
    qa::count_pairs(a.data(), b.data(), k, len, table.data());

    std::vector<qa::Outcome> expected{qa::out_of_memory(nullptr, 0)};
    qa::Outcome o{};
    HungarianProblem p{};
    const long buildRequests = with_grants(-1, [&] { o = qa::build(p, table.data(), k, k, 1); });
    for (long grants = 0; grants < buildRequests; ++grants) {
        HungarianProblem q{};
        with_grants(grants, [&] { expected.push_back(qa::build(q, table.data(), k, k, 1)); });
    }
    const HungarianProblem built = p;
    const long solveRequests = with_grants(-1, [&] { o = qa::solve(p); });
    for (long grants = 0; grants < solveRequests; ++grants) {
        HungarianProblem q = built;  // the solve is refused before it writes
        with_grants(grants, [&] { expected.push_back(qa::solve(q)); });
    }
    qa::release(p);

    Guarded<std::int32_t> whole(k, -7);
    const long requests =
        with_grants(-1, [&] { o = qa::match_labels(a.data(), b.data(), k, len, true, whole.data()); });
    ASSERT_EQ(o.status, qa::Status::solved);
    EXPECT_EQ(whole.values(), (std::vector<std::int32_t>{1, 2, 0}));
    ASSERT_EQ(static_cast<std::size_t>(requests), expected.size());

    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(grants);
        Guarded<std::int32_t> match(k, -7);
        with_grants(grants, [&] { o = qa::match_labels(a.data(), b.data(), k, len, true, match.data()); });
        const qa::Outcome &want = expected[static_cast<std::size_t>(grants)];
        EXPECT_EQ(o.status, qa::Status::out_of_memory);
        EXPECT_EQ(std::string(o.function ? o.function : ""), std::string(want.function ? want.function : ""));
        EXPECT_EQ(o.line, want.line);
        EXPECT_EQ(match.values(), std::vector<std::int32_t>(k, -7));
        EXPECT_TRUE(match.guards_intact());

        Guarded<std::int32_t> viaEdge(k, -7);
        EXPECT_EQ(printed(grants, [&] { getOptAssign(a.data(), b.data(), &k, &len, &maximise, viaEdge.data()); }),
                  line_of(o));
        EXPECT_EQ(viaEdge.values(), std::vector<std::int32_t>(k, -7));

        // The status form reports the same failure silently.
        Guarded<std::int32_t> viaStatus(k, -7);
        std::int32_t status = -1;
        EXPECT_EQ(
            printed(grants,
                    [&] { getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, viaStatus.data(), &status); }),
            "");
        EXPECT_EQ(status, QUORVEX_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(viaStatus.values(), std::vector<std::int32_t>(k, -7));
        EXPECT_TRUE(viaStatus.guards_intact());
    }
}

// Nothing to solve is solved, with nothing obtained and nothing written.
TEST(Outcome, EmptyProblemsAreSolved) {
    HungarianProblem p{-1, -1, nullptr, nullptr};
    EXPECT_EQ(qa::build(p, nullptr, 0, 0, 0).status, qa::Status::solved);
    std::int32_t match = -7;
    std::vector<qa::Outcome> outcomes;
    const long requests = with_grants(0, [&] {
        outcomes.push_back(qa::solve(p));  // 0 x 0
        qa::release(p);
        outcomes.push_back(qa::solve(p));  // no arrays
        outcomes.push_back(qa::match_labels(nullptr, nullptr, 0, 0, true, &match));
    });
    for (const qa::Outcome &o : outcomes) EXPECT_EQ(o.status, qa::Status::solved);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(match, -7);
}

}  // namespace
