// The graph routines when a scratch request fails: every request of a call
// is failed in turn, and each such call must leave its outputs as they were;
// the compressed-row routines report QUORVEX_STATUS_OUT_OF_MEMORY as well.
#include "quorvex.h"
#include "sparse_rows.h"
#include "support/failing_requests.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace quorvex::test;

// Row-major 4 x 4: entry (a, b) is the length of the edge a -> b. The stored edges are 0 -> 1 (2),
// 1 -> 3 (3), 3 -> 2 (4) and 2 -> 0 (1), one cycle through all four nodes, so every node is
// reached from any source.
const std::vector<double> kMatrix = {0, 2, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 4, 0};
// Two separate pairs, 0 - 1 of length 2 and 2 - 3 of length 4, each stored in both directions.
const std::vector<double> kSymmetric = {0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0};
const std::int32_t kN = 4;
// Built from kMatrix during static initialisation, which follows the order of definition within a
// file: kMatrix has to stay above this line.
const Csr kGraph = to_csr(kMatrix, 4);

TEST(DenseScratch, ComponentRoutinesWriteNoLabel) {
    expect_each_failure_writes_nothing<std::int32_t>(
        4, 1, [&](Guarded<std::int32_t> &out) { weakConnexSym(kSymmetric.data(), kN, out.data()); });
    expect_each_failure_writes_nothing<std::int32_t>(
        4, 1, [&](Guarded<std::int32_t> &out) { weakConnexAssym(kMatrix.data(), kN, out.data()); });
    for (const std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        // The flag and the matrix are chosen together: flag 1 goes with the matrix that equals its
        // transpose, flag 0 with the one-way cycle.
        const std::vector<double> &m = symmetric ? kSymmetric : kMatrix;
        expect_each_failure_writes_nothing<std::int32_t>(
            4, 1, [&](Guarded<std::int32_t> &out) { getConnex(m.data(), &kN, &symmetric, out.data()); });
    }
}

TEST(DenseScratch, DijkstraWritesNoPath) {
    const std::int32_t source = 1;
    // Twelve reals are three per node: distances, predecessors and edge counts, each a run of
    // four.
    expect_each_failure_writes_nothing<double>(
        12, 1, [&](Guarded<double> &out) { dijkstra(kMatrix.data(), &kN, &source, out.data()); });
}

TEST(DenseScratch, StatusFormsReportAFailedRequest) {
    for (const std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        const std::vector<double> &m = symmetric ? kSymmetric : kMatrix;
        expect_each_failure_writes_nothing<std::int32_t>(4, 1, [&](Guarded<std::int32_t> &out) {
            // Set before the call, so that a routine that never writes its status hands back -1
            // and not an indeterminate value. The lambda returns the status, which the void forms
            // above cannot do.
            std::int32_t status = -1;
            getConnexStatus(m.data(), &kN, &symmetric, out.data(), &status);
            return status;
        });
    }
    const std::int32_t source = 1;
    expect_each_failure_writes_nothing<double>(12, 1, [&](Guarded<double> &out) {
        std::int32_t status = -1;
        dijkstraStatus(kMatrix.data(), &kN, &source, out.data(), &status);
        return status;
    });
}

// The routines that take no scratch work when every request would fail.
TEST(DenseScratch, RoutinesWithoutScratchStillWork) {
    // All 16 entries are nonzero, so row 0 is joined to every node, itself included. The expected
    // step takes the smallest label among them, 1 out of {3, 1, 2, 4}, and gives it to all four.
    const std::vector<double> ones(16, 1.0);
    const std::int32_t values[] = {5, 0};
    std::vector<std::int32_t> labels = {3, 1, 2, 4};
    // Starts at a value other than the expected 1, so the check below passes only if checkZero ran
    // and found the 0 in {5, 0}.
    std::int32_t zero_found = -1;
    with_grants(0, [&] {
        zero_found = checkZero(values, 2);
        expand(ones.data(), kN, labels.data(), 0);
    });
    EXPECT_EQ(zero_found, 1);
    EXPECT_EQ(labels, (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST(SparseScratch, ComponentsReportAFailedRequest) {
    for (std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        expect_each_failure_writes_nothing<std::int32_t>(4, 1, [&](Guarded<std::int32_t> &out) {
            std::int32_t status = -1;
            getConnexSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &symmetric, out.data(),
                            &status);
            return status;
        });
    }
    // There is no symmetry flag to loop over: weak components ignore the direction of the edges.
    expect_each_failure_writes_nothing<std::int32_t>(4, 2, [&](Guarded<std::int32_t> &out) {
        std::int32_t status = -1;
        weakComponentsSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, out.data(), &status);
        return status;
    });
}

TEST(SparseScratch, ShortestPathsReportAFailedRequest) {
    const std::int32_t source = 1;
    expect_each_failure_writes_nothing<double>(12, 2, [&](Guarded<double> &out) {
        std::int32_t status = -1;
        dijkstraSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &source, out.data(), &status);
        return status;
    });
}

TEST(SparseScratch, SearchesReportAFailedRequest) {
    expect_each_failure_writes_nothing<std::int32_t>(4, 2, [&](Guarded<std::int32_t> &out) {
        std::int32_t status = -1;
        strongComponentsSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, out.data(), &status);
        return status;
    });
    // Paths and origins in one buffer of 16 reals' room: 12 reals, then 4 int32.
    const std::int32_t sources[] = {2, 1}, count = 2;
    // Sources 2 and 1 are positions 1 and 0. Position 3 lies at distance 3 and position 2 at 3 + 4
    // = 7, so a limit of 5 falls between them.
    const double limit = 5.0;
    // 14 reals of room: 3 * 4 for the paths, and the four 4-byte origins fill the last two.
    expect_each_failure_writes_nothing<double>(14, 2, [&](Guarded<double> &out) {
        std::int32_t status = -1;
        dijkstraSparseSources(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, sources, &count, &limit,
                              out.data(), reinterpret_cast<std::int32_t *>(out.data() + 12), &status);
        return status;
    });
}

// The scratch the header states, as requested: bytes a node, none per entry.
TEST(SparseScratch, BytesPerNodeAsStated) {
    const std::int32_t n = 1000;
    Csr g;
    g.n = n;
    for (std::int32_t r = 0; r < n; ++r) {
        // Candidate columns of row r. The second is kept only if it is greater than the first,
        // since columns must ascend strictly within a row: row 142 gets 143 and 997, but row 143
        // gets only 144, because 143 * 7 + 3 = 1004 wraps to 4.
        for (std::int32_t c : {(r + 1) % n, (r * 7 + 3) % n}) {
            // The first two conditions tell whether the current row already has an entry. Without
            // them columns.back() could belong to the previous row, and a valid first column would
            // be dropped.
            if (!g.columns.empty() && g.rowStart.back() < static_cast<std::int32_t>(g.columns.size()) &&
                g.columns.back() >= c)
                continue;
            g.columns.push_back(c);
            g.values.push_back(1.0);
        }
        g.rowStart.push_back(static_cast<std::int32_t>(g.columns.size()));
    }
    std::vector<std::int32_t> labels(1000), origins(1000);
    std::vector<double> paths(3000);
    std::int32_t status = -1;
    const std::int32_t sources[] = {1, 500}, count = 2;
    const double limit = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        // Multiplied by the 1000 nodes and compared exactly: 20 bytes a node must give 20000 in
        // total. A copy of the entries, or any extra scratch array, would break the equality.
        std::size_t bytes_a_node;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"strongComponentsSparse", 8,
         [&] { strongComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, labels.data(), &status); }},
        {"weakComponentsSparse", 8,
         [&] { weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, labels.data(), &status); }},
        {"dijkstraSparse", 20,
         [&] { dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources, paths.data(), &status); }},
        {"dijkstraSparseSources", 20,
         [&] {
             dijkstraSparseSources(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources, &count, &limit, paths.data(),
                                   origins.data(), &status);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The closures capture the graph, the outputs and status by reference, so the status
        // checked next is the one this call wrote. The byte count is compared per case and must
        // not carry over from the case before.
        with_grants(-1, c.call);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        EXPECT_EQ(g_bytes, c.bytes_a_node * 1000);
    }
}

}  // namespace
