// Every export that allocates, called in a child process whose address space
// cannot hold its scratch storage: either the heap is exhausted before the
// call ("starved"), or the problem is sized so that its scratch is larger
// than the room left once the inputs exist ("too large"). The call must
// return, leave its outputs as they were, release whatever it obtained, and
// print nothing, except the assignment solver's one line.
#include "hardening/values.h"
#include "support/capped_child.h"
#include "support/host_vectors.h"
#include "support/solver_messages.h"

#include "quorvex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <vector>

namespace {

using quorvex::test::Child;
using quorvex::test::ChildOutcome;
using quorvex::test::expect_clean;
using quorvex::test::Guarded;
using quorvex::test::kMiB;
using quorvex::test::kStarved;
using quorvex::test::Rng;
using quorvex::test::run_in_child;
using quorvex::test::Squeeze;
using quorvex::test::squeezed;

// The labelling methods and dijkstra keep one vector of n entries beside an
// n x n input, so no input that exists leaves too little room for it. They
// obtain it before reading or writing any vector, though: a count of 2^30
// with one-element vectors asks for gigabytes and must return untouched.
constexpr std::int32_t kHugeCount = std::int32_t{1} << 30;
constexpr Squeeze kTooLargeForHugeCount{64 * kMiB, false};

// The graph routines write labels, paths or both (the other left empty):
// `call`, squeezed, must release what it obtained, write
// QUORVEX_STATUS_OUT_OF_MEMORY into `status` and leave both as they were.
template <class Call>
void expect_refused(Child &child, Squeeze squeeze, const std::int32_t &status, Guarded<std::int32_t> &labels,
                    Guarded<double> &paths, const Call &call) {
    const auto labels_before = labels.values();
    const auto paths_before = paths.values();
    const bool released = squeezed(child, squeeze, call);
    child.check(released, "scratch not released");
    child.check(status == QUORVEX_STATUS_OUT_OF_MEMORY, "status is not QUORVEX_STATUS_OUT_OF_MEMORY");
    child.check(labels.guards_intact() && labels.payload_equals(labels_before), "labels written");
    child.check(paths.guards_intact() && paths.payload_equals(paths_before), "paths written");
}

TEST(MemoryExhaustion, ComponentLabelling) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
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
    QUORVEX_SKIP_UNDER_SANITIZERS();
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
// (4 to 36 bytes a node) the room left cannot hold. The search from several
// sources writes its origins into `labels`.
TEST(MemoryExhaustion, SparseGraphs) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    const char *calls[] = {"getConnexSparse sweep", "getConnexSparse propagation", "weakComponentsSparse",
                           "dijkstraSparse",        "strongComponentsSparse",      "dijkstraSparseSources"};
    for (int call = 0; call < 6; ++call) {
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
                Guarded<double> paths(call == 3 || call == 5 ? 3 * size : 0, -2.0);
                std::int32_t status = -1;
                expect_refused(child, huge ? Squeeze{16 * kMiB, false} : kStarved, status, labels, paths, [&] {
                    if (call <= 1)
                        getConnexSparse(rowStart.data(), columns.data(), values.data(), &n, &symmetric, labels.data(),
                                        &status);
                    if (call == 2)
                        weakComponentsSparse(rowStart.data(), columns.data(), values.data(), &n, labels.data(),
                                             &status);
                    if (call == 3)
                        dijkstraSparse(rowStart.data(), columns.data(), values.data(), &n, &source, paths.data(),
                                       &status);
                    if (call == 4)
                        strongComponentsSparse(rowStart.data(), columns.data(), values.data(), &n, labels.data(),
                                               &status);
                    const std::int32_t count = 1;
                    const double limit = 1.0;
                    if (call == 5)
                        dijkstraSparseSources(rowStart.data(), columns.data(), values.data(), &n, &source, &count,
                                              &limit, paths.data(), labels.data(), &status);
                });
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

// solveAssignment obtains its O(rows + cols) scratch (and a tall matrix's
// copy, where it pays) before it writes anything: starved, or with 2^23
// lines on the longer side either way round, it writes the out-of-memory
// status alone and prints nothing.
TEST(MemoryExhaustion, SolveAssignment) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    struct Shape {
        const char *name;
        std::int32_t rows, cols;
        bool huge;
    };
    for (const Shape &shape :
         {Shape{"starved", 20, 30, false}, Shape{"starved tall", 30, 20, false},
          Shape{"1 x 2^23", 1, std::int32_t{1} << 23, true}, Shape{"2^23 x 2", std::int32_t{1} << 23, 2, true}}) {
        SCOPED_TRACE(shape.name);
        const ChildOutcome o = run_in_child([shape](Child &child) {
            const std::size_t cells = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.cols);
            std::vector<double> costs(cells);
            for (std::size_t e = 0; e < cells; ++e) costs[e] = static_cast<double>(e % 17) / 4.0;
            Guarded<std::int32_t> rowToCol(static_cast<std::size_t>(shape.rows), 9);
            const auto before = rowToCol.values();
            const std::int32_t maximize = 0;
            std::int32_t status = -1;
            const bool released = squeezed(child, shape.huge ? Squeeze{16 * kMiB, false} : kStarved, [&] {
                solveAssignment(costs.data(), &shape.rows, &shape.cols, &maximize, rowToCol.data(), &status);
            });
            child.check(released, "scratch not released");
            child.check(status == QUORVEX_STATUS_OUT_OF_MEMORY, "status is not QUORVEX_STATUS_OUT_OF_MEMORY");
            child.check(rowToCol.guards_intact() && rowToCol.payload_equals(before), "rowToCol written");
        });
        expect_clean(o);
        EXPECT_EQ(o.error_stream, "");
    }
}

// A failed hungarian_init prints its line, gives back every row it had
// obtained and leaves an empty record (0 x 0, null arrays), which
// hungarian_solve and hungarian_free then take as it is, silently; the
// host's costs stay as they were.
TEST(MemoryExhaustion, HungarianInit) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t rows, cols, mode;
        Squeeze squeeze;
    };
    // 3000 x 3000: the input takes 36 MB, the record twice that. One row of
    // 40000 costs is all the input a 40000 x 40000 record (12.8 GB) reads.
    const Case cases[] = {
        {"starved", 5, 5, 1, kStarved},
        {"too large", 3000, 3000, 1, Squeeze{24 * kMiB, false}},
        {"one row, too large when squared", 1, 40000, 0, Squeeze{64 * kMiB, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            std::vector<std::int32_t> costs(static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(c.cols), 7);
            const std::vector<std::int32_t> before = costs;      // compared without allocating
            HungarianProblem problem{-1, -1, nullptr, nullptr};  // whatever the caller's record held
            const auto empty = [&problem] {
                return problem.rows == 0 && problem.cols == 0 && problem.cost == nullptr &&
                       problem.assignment == nullptr;
            };
            bool empty_after_init = false, empty_after_solve = false;
            const bool released = squeezed(child, c.squeeze, [&] {
                hungarian_init(&problem, costs.data(), c.rows, c.cols, c.mode);
                empty_after_init = empty();
                hungarian_solve(&problem);
                empty_after_solve = empty();
                hungarian_free(&problem);
            });
            child.check(released, "rows obtained before the failure not released");
            child.check(empty_after_init, "the failed init left a record that is not empty");
            child.check(empty_after_solve, "hungarian_solve changed the empty record");
            child.check(costs == before, "costs changed");
        });
        expect_clean(o);
        EXPECT_TRUE(std::regex_match(o.error_stream, quorvex::test::init_out_of_memory())) << o.error_stream;
    }
}

// A failed hungarian_solve prints its line and leaves the record as
// hungarian_init built it, so that hungarian_free still releases it.
TEST(MemoryExhaustion, HungarianSolveStarved) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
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
    EXPECT_TRUE(std::regex_match(o.error_stream, quorvex::test::solve_out_of_memory())) << o.error_stream;
}

// A record of 40000000 x 40000000 whose solver's first scratch vector
// already exceeds the room left: the record, whose arrays are never reached
// before that, is left as it was.
TEST(MemoryExhaustion, HungarianSolveTooLarge) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    const ChildOutcome o = run_in_child([](Child &child) {
        std::int32_t cell = 7, mark = 3;
        std::int32_t *row[1] = {&cell};
        std::int32_t *arow[1] = {&mark};
        HungarianProblem problem{40000000, 40000000, row, arow};
        const bool released = squeezed(child, Squeeze{64 * kMiB, false}, [&] { hungarian_solve(&problem); });
        child.check(released, "scratch not released");
        child.check(
            problem.rows == 40000000 && problem.cols == 40000000 && problem.cost == row && problem.assignment == arow,
            "record changed by the failed solve");
        child.check(cell == 7 && mark == 3, "record's cells written by the failed solve");
    });
    expect_clean(o);
    EXPECT_TRUE(std::regex_match(o.error_stream, quorvex::test::solve_out_of_memory())) << o.error_stream;
}

TEST(MemoryExhaustion, GetOptAssign) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t k, len;
        Squeeze squeeze;
        const std::regex *error_stream;
    };
    // A table that cannot be obtained is the label matching's own failure,
    // which prints nothing.
    const std::regex silent("");
    // k = 3000: the table takes 36 MB, the solver's record 72 MB more; k =
    // 40000: the table alone takes 6.4 GB, and no labels are given.
    const Case cases[] = {
        {"starved", 6, 40, kStarved, &quorvex::test::any_solver_out_of_memory()},
        {"table too large", 3000, 40, Squeeze{16 * kMiB, false}, &silent},
        {"table too large, no labels", 40000, 0, Squeeze{64 * kMiB, false}, &silent},
        {"record too large", 3000, 40, Squeeze{48 * kMiB, false}, &quorvex::test::init_out_of_memory()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome o = run_in_child([&c](Child &child) {
            Rng rng(3200);
            const std::int32_t maximise = 1;
            const auto a = quorvex::test::labels_in(rng, c.len, c.k), b = quorvex::test::labels_in(rng, c.len, c.k);
            const std::int32_t *a_in = c.len ? a.data() : nullptr, *b_in = c.len ? b.data() : nullptr;
            Guarded<std::int32_t> match(static_cast<std::size_t>(c.k), -4);
            const auto before = match.values();
            const bool released =
                squeezed(child, c.squeeze, [&] { getOptAssign(a_in, b_in, &c.k, &c.len, &maximise, match.data()); });
            child.check(released, "scratch not released");
            child.check(match.guards_intact() && match.payload_equals(before), "match written");
        });
        expect_clean(o);
        EXPECT_TRUE(std::regex_match(o.error_stream, *c.error_stream)) << o.error_stream;
    }
}

// estimK_RML, its row range and the row range through a shared index
// (built before the squeeze), which also report the failure by their status.
TEST(MemoryExhaustion, EstimK) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t n;
        Squeeze squeeze;
    };
    enum Mode { whole, rows, index_rows };
    const char *mode_names[] = {"estimK_RML, ", "estimK_RML_rows, ", "estimK_RML_index_rows, "};
    // n = 46340, the largest with n * n < 2^31, in one dimension with kMax 1:
    // 362 KB of points and 181 KB of output, and at least a row of n
    // distances of scratch, which 128 KB cannot hold.
    for (const Mode mode : {whole, rows, index_rows}) {
        for (const Case &c : {Case{"starved", 30, kStarved}, Case{"too large", 46340, Squeeze{128 * 1024, false}}}) {
            SCOPED_TRACE(testing::Message() << mode_names[mode] << c.name);
            const ChildOutcome o = run_in_child([&c, mode](Child &child) {
                Rng rng(3300);
                const std::int32_t dim = c.n > 1000 ? 1 : 2, kMin = 1, kMax = c.n > 1000 ? 1 : 3;
                const std::int32_t first = mode != whole ? c.n / 4 : 0, count = mode != whole ? c.n / 2 : c.n;
                const double angleLimit = 0.0, weights = -1.0;
                const auto points =
                    quorvex::test::points_in(rng, static_cast<std::size_t>(c.n), static_cast<std::size_t>(dim));
                double length = 0.0;
                std::int32_t status = QUORVEX_STATUS_OUT_OF_MEMORY, parts = 1;
                estimK_RML_index_size(&c.n, &dim, &kMax, &length, &status);
                std::vector<double> index(static_cast<std::size_t>(length));
                estimK_RML_index_build(points.data(), &c.n, &dim, &kMax, &parts, index.data(), &length, &status);
                child.check(status == QUORVEX_STATUS_OK, "index not built");
                status = QUORVEX_STATUS_OUT_OF_MEMORY;
                const std::int32_t caller_order = 0;
                Guarded<std::int32_t> neighbours(static_cast<std::size_t>(count) * static_cast<std::size_t>(kMax), 5);
                const auto before = neighbours.values();
                const bool released = squeezed(child, c.squeeze, [&] {
                    if (mode == rows)
                        estimK_RML_rows(points.data(), &weights, &c.n, &dim, &kMin, &kMax, &angleLimit, &first, &count,
                                        neighbours.data(), &status);
                    else if (mode == index_rows)
                        estimK_RML_index_rows(points.data(), &weights, &c.n, &dim, &kMin, &kMax, &angleLimit,
                                              index.data(), &length, &first, &count, &caller_order, neighbours.data(),
                                              &status);
                    else
                        estimK_RML(points.data(), &weights, &c.n, &dim, &kMin, &kMax, &angleLimit, neighbours.data());
                });
                child.check(released, "scratch not released");
                child.check(status == QUORVEX_STATUS_OUT_OF_MEMORY, "status is not QUORVEX_STATUS_OUT_OF_MEMORY");
                child.check(neighbours.guards_intact() && neighbours.payload_equals(before), "neighbours written");
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

TEST(MemoryExhaustion, RandHclust) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    struct Case {
        const char *name;
        std::int32_t n;
        Squeeze squeeze;
    };
    // n = 2500: 50 MB of distances, and about 1.15 times that of scratch (9.2 n^2 bytes).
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
                    if (seeded)
                        rand_hclust_seeded(distances.data(), &c.n, &missing, counts.data(), &seed);
                    else
                        rand_hclust(distances.data(), &c.n, &missing, counts.data());
                });
                child.check(released, "scratch not released");
                child.check(counts.guards_intact() && counts.payload_equals(before), "sizeCounts written");
            });
            expect_clean(o);
            EXPECT_EQ(o.error_stream, "");
        }
    }
}

// The status forms of the dense routines, starved: each writes
// QUORVEX_STATUS_OUT_OF_MEMORY and nothing else, and prints nothing (the
// label matching's solver lines included).
TEST(MemoryExhaustion, StatusFormsOfTheDenseRoutines) {
    QUORVEX_SKIP_UNDER_SANITIZERS();
    const char *calls[] = {"getConnexStatus sweep", "getConnexStatus propagation", "dijkstraStatus",
                           "getOptAssignStatus"};
    for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE(calls[call]);
        const ChildOutcome o = run_in_child([call](Child &child) {
            Rng rng(3400);
            const std::int32_t n = 40, symmetric = call == 0 ? 1 : 0, source = 3, k = 6, len = 40, maximise = 1;
            const auto matrix = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            const auto a = quorvex::test::labels_in(rng, len, k), b = quorvex::test::labels_in(rng, len, k);
            Guarded<std::int32_t> labels(static_cast<std::size_t>(n), 9);
            Guarded<double> paths(3 * static_cast<std::size_t>(n), -2.0);
            std::int32_t status = -1;
            expect_refused(child, kStarved, status, labels, paths, [&] {
                if (call < 2) getConnexStatus(matrix.data(), &n, &symmetric, labels.data(), &status);
                if (call == 2) dijkstraStatus(matrix.data(), &n, &source, paths.data(), &status);
                if (call == 3) getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, labels.data(), &status);
            });
        });
        expect_clean(o);
        EXPECT_EQ(o.error_stream, "");
    }
}

}  // namespace
