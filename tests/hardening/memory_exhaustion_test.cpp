// Every export that allocates, called in a child process whose address space
// cannot hold its scratch storage: either the heap is exhausted before the
// call ("starved"), or the problem is sized so that its scratch is larger
// than the room left once the inputs exist ("too large"). The call must
// return, leave its outputs as they were, release whatever it obtained, and
// print nothing, except the assignment solver's one line.
#include "hardening/limited_child.h"
#include "hardening/values.h"
#include "support/host_vectors.h"

#include "quorvex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <regex>
#include <vector>

// Live blocks obtained through operator new, counted exactly: the library's
// scratch storage comes from it, so a call that failed must leave the count
// as it found it.
namespace {
std::atomic<long> live_blocks{0};

void *counted_new(std::size_t size) noexcept {
    void *p = std::malloc(size ? size : 1);
    if (p) live_blocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void counted_delete(void *p) noexcept {
    if (!p) return;
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void *operator new(std::size_t size) {
    if (void *p = counted_new(size)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
    if (void *p = counted_new(size)) return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return counted_new(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return counted_new(size); }
void operator delete(void *p) noexcept { counted_delete(p); }
void operator delete[](void *p) noexcept { counted_delete(p); }
void operator delete(void *p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void *p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { counted_delete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { counted_delete(p); }

namespace {

using quorvex::test::Child;
using quorvex::test::ChildOutcome;
using quorvex::test::Guarded;
using quorvex::test::Rng;
using quorvex::test::expect_clean;
using quorvex::test::run_in_child;

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Squeeze {
    std::size_t headroom;  // address space left once the inputs exist
    bool starve;           // also take every block the heap can still give
};
constexpr Squeeze kStarved{64 * kMiB, true};

// Runs `call` inside the squeeze; true when the call released what it
// obtained: as many blocks from operator new live afterwards as before, and
// the heap holds no more bytes than before, give or take the few that glibc
// keeps for itself when the break cannot be moved.
template <class Call>
bool squeezed(Child &child, Squeeze squeeze, Call call) {
    constexpr std::size_t kAllocatorSlack = 1024;
    child.cap_address_space(squeeze.headroom);
    if (squeeze.starve) child.starve();
    const long blocks = live_blocks.load();
    const std::size_t heap = Child::heap_in_use();
    child.capture_stderr();
    call();
    child.restore_stderr();
    const long blocks_after = live_blocks.load();
    const std::size_t heap_after = Child::heap_in_use();
    child.feed();
    const bool released = blocks_after == blocks && heap_after <= heap + kAllocatorSlack;
    if (!released) {
        char line[160];
        std::snprintf(line, sizeof line, "%ld blocks and %zu heap bytes before the call, %ld and %zu after", blocks,
                      heap, blocks_after, heap_after);
        child.fail(line);
    }
    return released;
}

// The solver's line, once per failed solver call.
const std::regex kSolverLine(
    "(Out of memory in hungarian_(init|solve), \\(hungarian, line [0-9]+\\)\\.\n)*");
const std::regex kInitLine("Out of memory in hungarian_init, \\(hungarian, line [0-9]+\\)\\.\n");
const std::regex kSolveLine("Out of memory in hungarian_solve, \\(hungarian, line [0-9]+\\)\\.\n");

#define SKIP_UNDER_SANITIZERS()                                                  \
    do {                                                                         \
        if (!QUORVEX_ADDRESS_LIMIT_WORKS)                                        \
            GTEST_SKIP() << "an address-space cap does not work under sanitizers"; \
    } while (0)

// The labelling methods and dijkstra keep one vector of n entries beside an
// n x n input, so no input that exists leaves too little room for it. They
// obtain it before reading or writing any vector, though: a count of 2^30
// with one-element vectors asks for gigabytes and must return untouched.
constexpr std::int32_t kHugeCount = std::int32_t{1} << 30;
constexpr Squeeze kTooLargeForHugeCount{64 * kMiB, false};

TEST(MemoryExhaustion, ComponentLabelling) {
    SKIP_UNDER_SANITIZERS();
    const char *methods[] = {"weakConnexSym", "weakConnexAssym", "getConnex symmetric", "getConnex propagation"};
    for (int method = 0; method < 4; ++method) {
        for (const bool huge : {false, true}) {
            SCOPED_TRACE(testing::Message() << methods[method] << (huge ? ", n = 2^30" : ", starved"));
            const ChildOutcome o = run_in_child([method, huge](Child &child) {
                Rng rng(3000);
                const std::int32_t n = huge ? kHugeCount : 40, symmetric = method == 3 ? 0 : 1;
                const std::size_t given = huge ? 1 : static_cast<std::size_t>(n);
                const auto adjacency = quorvex::test::special_matrix(rng, given);
                Guarded<std::int32_t> labels(given, 9);
                const auto before = labels.values();
                const bool released = squeezed(child, huge ? kTooLargeForHugeCount : kStarved, [&] {
                    if (method == 0) weakConnexSym(adjacency.data(), n, labels.data());
                    if (method == 1) weakConnexAssym(adjacency.data(), n, labels.data());
                    if (method >= 2) getConnex(adjacency.data(), &n, &symmetric, labels.data());
                });
                child.check(released, "scratch not released");
                child.check(labels.guards_intact() && labels.payload_equals(before), "labels written");
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

TEST(MemoryExhaustion, Dijkstra) {
    SKIP_UNDER_SANITIZERS();
    for (const bool huge : {false, true}) {
        SCOPED_TRACE(huge ? "n = 2^30" : "starved");
        const ChildOutcome o = run_in_child([huge](Child &child) {
            Rng rng(3100);
            const std::int32_t n = huge ? kHugeCount : 40, source = 3;
            const std::size_t given = huge ? 1 : static_cast<std::size_t>(n);
            const auto weights = quorvex::test::special_matrix(rng, given);
            Guarded<double> paths(3 * given, -2.0);
            const auto before = paths.values();
            const bool released = squeezed(child, huge ? kTooLargeForHugeCount : kStarved,
                                           [&] { dijkstra(weights.data(), &n, &source, paths.data()); });
            child.check(released, "scratch not released");
            child.check(paths.guards_intact() && paths.payload_equals(before), "paths written");
        });
        expect_clean(o);
        EXPECT_EQ(o.error_stream, "");
    }
}

// The compressed-row routines report QUORVEX_STATUS_OUT_OF_MEMORY and write
// nothing else, starved or on an edgeless graph of 2^23 nodes, whose scratch
// (4 to 36 bytes a node) the room left cannot hold.
TEST(MemoryExhaustion, SparseGraphs) {
    SKIP_UNDER_SANITIZERS();
    const char *calls[] = {"getConnexSparse sweep", "getConnexSparse propagation", "weakComponentsSparse",
                           "dijkstraSparse"};
    for (int call = 0; call < 4; ++call) {
        for (const bool huge : {false, true}) {
            SCOPED_TRACE(testing::Message() << calls[call] << (huge ? ", n = 2^23" : ", starved"));
            const ChildOutcome o = run_in_child([call, huge](Child &child) {
                const std::int32_t n = huge ? std::int32_t{1} << 23 : 40, symmetric = call == 0 ? 1 : 0, source = 2;
                const std::size_t size = static_cast<std::size_t>(n);
                std::vector<std::int32_t> rowStart(size + 1, 0), columns;
                std::vector<double> values;
                for (std::size_t r = 0; !huge && r < size; ++r) {
                    columns.push_back(static_cast<std::int32_t>((r * 7 + 1) % size));
                    values.push_back(1.0);
                    rowStart[r + 1] = static_cast<std::int32_t>(columns.size());
                }
                Guarded<std::int32_t> labels(call == 3 ? 0 : size, 9);
                Guarded<double> paths(call == 3 ? 3 * size : 0, -2.0);
                const auto labels_before = labels.values();
                const auto paths_before = paths.values();
                std::int32_t status = -1;
                const bool released = squeezed(child, huge ? Squeeze{16 * kMiB, false} : kStarved, [&] {
                    if (call <= 1)
                        getConnexSparse(rowStart.data(), columns.data(), values.data(), &n, &symmetric, labels.data(),
                                        &status);
                    if (call == 2)
                        weakComponentsSparse(rowStart.data(), columns.data(), values.data(), &n, labels.data(), &status);
                    if (call == 3)
                        dijkstraSparse(rowStart.data(), columns.data(), values.data(), &n, &source, paths.data(), &status);
                });
                child.check(released, "scratch not released");
                child.check(status == QUORVEX_STATUS_OUT_OF_MEMORY, "status is not QUORVEX_STATUS_OUT_OF_MEMORY");
                child.check(labels.guards_intact() && labels.payload_equals(labels_before), "labels written");
                child.check(paths.guards_intact() && paths.payload_equals(paths_before), "paths written");
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

// A failed hungarian_init prints its line, gives back every row it had
// obtained and leaves an empty record (0 x 0, null arrays), which
// hungarian_solve and hungarian_free then take as it is; the host's costs
// stay as they were.
TEST(MemoryExhaustion, HungarianInit) {
    SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t side;
        Squeeze squeeze;
    };
    // 3000 x 3000: the input takes 36 MB, the record twice that.
    for (const Case &c : {Case{"starved", 5, kStarved}, Case{"too large", 3000, Squeeze{24 * kMiB, false}}}) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            std::vector<std::int32_t> costs(static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side), 7);
            const std::vector<std::int32_t> before = costs;  // compared without allocating
            HungarianProblem problem{-1, -1, nullptr, nullptr};  // whatever the caller's record held
            const bool released =
                squeezed(child, c.squeeze, [&] { hungarian_init(&problem, costs.data(), c.side, c.side, 1); });
            child.check(released, "rows obtained before the failure not released");

            child.check(costs == before, "costs changed");
        });
        expect_clean(o);
        EXPECT_TRUE(std::regex_match(o.error_stream, kInitLine)) << o.error_stream;
    }
}

// A failed hungarian_solve prints its line and leaves the record as
// hungarian_init built it, so that hungarian_free still releases it.
TEST(MemoryExhaustion, HungarianSolveStarved) {
    SKIP_UNDER_SANITIZERS();
    const ChildOutcome o = run_in_child([](Child &child) {
        const std::vector<std::int32_t> costs{4, 1, 3, 2, 0, 5, 3, 2, 2};
        HungarianProblem problem{};
        hungarian_init(&problem, costs.data(), 3, 3, 0);
        std::vector<std::int32_t> cells;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) cells.insert(cells.end(), {problem.cost[i][j], problem.assignment[i][j]});
        const bool released = squeezed(child, kStarved, [&] { hungarian_solve(&problem); });
        child.check(released, "scratch not released");
        std::vector<std::int32_t> after;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) after.insert(after.end(), {problem.cost[i][j], problem.assignment[i][j]});
        child.check(after == cells, "record changed by the failed solve");
        hungarian_free(&problem);
        child.check(problem.cost == nullptr && problem.assignment == nullptr, "record not released");
    });
    expect_clean(o);
    EXPECT_TRUE(std::regex_match(o.error_stream, kSolveLine)) << o.error_stream;
}

TEST(MemoryExhaustion, GetOptAssign) {
    SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t k;
        Squeeze squeeze;
        const std::regex *error_stream;
    };
    // k = 3000: the table takes 36 MB, the solver's record 72 MB more.
    const Case cases[] = {
        {"starved", 6, kStarved, &kSolverLine},
        {"table too large", 3000, Squeeze{16 * kMiB, false}, &kSolverLine},
        {"record too large", 3000, Squeeze{48 * kMiB, false}, &kInitLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            Rng rng(3200);
            const std::int32_t len = 40, maximise = 1;
            const auto a = quorvex::test::labels_in(rng, len, c.k), b = quorvex::test::labels_in(rng, len, c.k);
            Guarded<std::int32_t> match(static_cast<std::size_t>(c.k), -4);
            const auto before = match.values();
            const bool released =
                squeezed(child, c.squeeze, [&] { getOptAssign(a.data(), b.data(), &c.k, &len, &maximise, match.data()); });
            child.check(released, "scratch not released");
            child.check(match.guards_intact() && match.payload_equals(before), "match written");
        });
        expect_clean(o);
        EXPECT_TRUE(std::regex_match(o.error_stream, *c.error_stream)) << o.error_stream;
    }
}

TEST(MemoryExhaustion, EstimK) {
    SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t n;
        Squeeze squeeze;
    };
    // n = 46340, the largest with n * n < 2^31, in one dimension with kMax 1:
    // 362 KB of points and 181 KB of output, and at least a row of n
    // distances of scratch, which 128 KB cannot hold.
    for (const Case &c : {Case{"starved", 30, kStarved}, Case{"too large", 46340, Squeeze{128 * 1024, false}}}) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            Rng rng(3300);
            const std::int32_t dim = c.n > 1000 ? 1 : 2, kMin = 1, kMax = c.n > 1000 ? 1 : 3;
            const double angleLimit = 0.0, weights = -1.0;
            const auto points = quorvex::test::points_in(rng, static_cast<std::size_t>(c.n), static_cast<std::size_t>(dim));
            Guarded<std::int32_t> neighbours(static_cast<std::size_t>(c.n) * static_cast<std::size_t>(kMax), 5);
            const auto before = neighbours.values();
            const bool released = squeezed(child, c.squeeze, [&] {
                estimK_RML(points.data(), &weights, &c.n, &dim, &kMin, &kMax, &angleLimit, neighbours.data());
            });
            child.check(released, "scratch not released");
            child.check(neighbours.guards_intact() && neighbours.payload_equals(before), "neighbours written");
        });
        expect_clean(o);
        EXPECT_EQ(o.error_stream, "");
    }
}

// The row range reports scratch it cannot obtain by its status, on the
// cases of estimK_RML, and writes nothing else.
TEST(MemoryExhaustion, EstimKRows) {
    SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t n;
        Squeeze squeeze;
    };
    for (const Case &c : {Case{"starved", 30, kStarved}, Case{"too large", 46340, Squeeze{128 * 1024, false}}}) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            Rng rng(3350);
            const std::int32_t dim = c.n > 1000 ? 1 : 2, kMin = 1, kMax = c.n > 1000 ? 1 : 3;
            const std::int32_t first = c.n / 4, count = c.n / 2;
            const double angleLimit = 0.0, weights = -1.0;
            const auto points = quorvex::test::points_in(rng, static_cast<std::size_t>(c.n), static_cast<std::size_t>(dim));
            Guarded<std::int32_t> neighbours(static_cast<std::size_t>(count) * static_cast<std::size_t>(kMax), 5);
            const auto before = neighbours.values();
            std::int32_t status = -1;
            const bool released = squeezed(child, c.squeeze, [&] {
                estimK_RML_rows(points.data(), &weights, &c.n, &dim, &kMin, &kMax, &angleLimit, &first, &count,
                                neighbours.data(), &status);
            });
            child.check(released, "scratch not released");
            child.check(status == QUORVEX_STATUS_OUT_OF_MEMORY, "status is not QUORVEX_STATUS_OUT_OF_MEMORY");
            child.check(neighbours.guards_intact() && neighbours.payload_equals(before), "neighbours written");
        });
        expect_clean(o);
        EXPECT_EQ(o.error_stream, "");
    }
}

TEST(MemoryExhaustion, RandHclust) {
    SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t n;
        Squeeze squeeze;
    };
    // n = 2500: 50 MB of distances, about three times that of scratch.
    for (const bool seeded : {false, true}) {
        for (const Case &c : {Case{"starved", 30, kStarved}, Case{"too large", 2500, Squeeze{32 * kMiB, false}}}) {
            SCOPED_TRACE(testing::Message() << (seeded ? "rand_hclust_seeded, " : "rand_hclust, ") << c.name);
            const ChildOutcome o = run_in_child([&c, seeded](Child &child) {
                Rng rng(3400);
                const double missing = -1.0;
                const std::int32_t seed = -12345;
                const auto distances = quorvex::test::distance_matrix(rng, static_cast<std::size_t>(c.n));
                Guarded<std::int32_t> counts(static_cast<std::size_t>(c.n), 2);
                const auto before = counts.values();
                const bool released = squeezed(child, c.squeeze, [&] {
                    if (seeded) rand_hclust_seeded(distances.data(), &c.n, &missing, counts.data(), &seed);
                    else rand_hclust(distances.data(), &c.n, &missing, counts.data());
                });
                child.check(released, "scratch not released");
                child.check(counts.guards_intact() && counts.payload_equals(before), "sizeCounts written");
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

}  // namespace
