// Behaviours of dijkstra through its C edge.
#include "quorvex.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using quorvex::test::Guarded;
using quorvex::test::Snapshot;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Paths {
    std::vector<double> dist, pred, hops;
};

struct Edge {
    int from, to;
    double w;
};

std::vector<double> matrix(int n, std::initializer_list<Edge> edges, double fill = 0.0) {
    std::vector<double> m(static_cast<std::size_t>(n * n), fill);
    for (const Edge &e : edges) m[static_cast<std::size_t>(e.from * n + e.to)] = e.w;
    return m;
}

Paths run(const std::vector<double> &w, std::int32_t n, std::int32_t source) {
    Snapshot<double> input(w);
    Guarded<double> paths(3 * static_cast<std::size_t>(n), -7.0);
    dijkstra(w.data(), &n, &source, paths.data());
    EXPECT_TRUE(input.unchanged());
    EXPECT_TRUE(paths.guards_intact());
    const std::vector<double> all = paths.values();
    const auto at = [&](int block) {
        return std::vector<double>(all.begin() + block * n, all.begin() + (block + 1) * n);
    };
    return {at(0), at(1), at(2)};
}

TEST(Dijkstra, NoPositiveEntryMeansUnreachedValueOne) {
    // Zero, negative, -0.0 and NaN entries are not edges and do not raise maxW.
    const std::vector<double> w = {0.0, -1.0, kNaN, -0.0, 0.0, -kInf, kNaN, -3.0, 0.0};
    const Paths p = run(w, 3, 2);
    EXPECT_EQ(p.dist, (std::vector<double>{1.0, 0.0, 1.0}));
    EXPECT_EQ(p.pred, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(p.hops, (std::vector<double>{0, 0, 0}));
}

TEST(Dijkstra, PredecessorsAndCountsAreRealsAlongAChain) {
    const Paths p = run(matrix(4, {{0, 1, 1.5}, {1, 2, 2.0}, {2, 3, 0.25}}), 4, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 1.5, 3.5, 3.75}));
    EXPECT_EQ(p.pred, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    EXPECT_EQ(p.hops, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
}

TEST(Dijkstra, UnreachedNodesKeepNTimesMaxWPlusOne) {
    // maxW = 4 comes from a row that is never reached (node 3 -> node 2).
    const Paths p = run(matrix(4, {{0, 1, 2.5}, {3, 2, 4.0}, {1, 1, kNaN}}), 4, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 2.5, 17.0, 17.0}));
    EXPECT_EQ(p.pred, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(p.hops, (std::vector<double>{0, 1, 0, 0}));
}

TEST(Dijkstra, UnreachedValueCanOverflowToInfinity) {
    const Paths p = run(matrix(3, {{0, 1, 1e308}}), 3, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 1e308, kInf}));
    const Paths q = run(matrix(3, {{0, 1, kInf}, {0, 2, 1.0}}), 3, 1);
    // An infinite length is an edge but never improves on the infinite U.
    EXPECT_EQ(q.dist, (std::vector<double>{0.0, kInf, 1.0}));
    EXPECT_EQ(q.pred, (std::vector<double>{0, 0, 1}));
}

TEST(Dijkstra, EqualLengthPathsKeepTheFirstFound) {
    struct Case {
        const char *what;
        std::vector<double> w;
        double pred3, hops3;
    };
    const Case cases[] = {
        // 0-1-3 and 0-2-3, both length 2: nodes 1 and 2 tie, the lower
        // position is settled first and relaxes node 3 first.
        {"tie between positions", matrix(4, {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {2, 3, 1}}), 2, 2},
        // 0-2-3 (1 + 2) and 0-1-3 (2 + 1): node 2 is settled first.
        {"earlier settled wins", matrix(4, {{0, 2, 1}, {0, 1, 2}, {2, 3, 2}, {1, 3, 1}}), 3, 2},
        // 0-3 directly (3) and 0-1-2-3 (1 + 1 + 1): the direct edge is
        // relaxed first and only a strictly shorter path replaces it.
        {"direct edge kept", matrix(4, {{0, 3, 3}, {0, 1, 1}, {1, 2, 1}, {2, 3, 1}}), 1, 1},
        {"strictly shorter replaces", matrix(4, {{0, 3, 3.5}, {0, 1, 1}, {1, 2, 1}, {2, 3, 1}}), 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Paths p = run(c.w, 4, 1);
        EXPECT_EQ(p.pred[3], c.pred3);
        EXPECT_EQ(p.hops[3], c.hops3);
    }
}

TEST(Dijkstra, SelectionTiesGoToTheLowestPosition) {
    // Nodes 1, 2, 3 all at distance 1; node 4 hangs off each with length 1.
    // The lowest position among the tied nodes is settled first.
    const Paths p = run(matrix(5, {{0, 3, 1}, {0, 2, 1}, {0, 1, 1}, {3, 4, 1}, {2, 4, 1}, {1, 4, 1}}), 5, 1);
    EXPECT_EQ(p.pred, (std::vector<double>{0, 1, 1, 1, 2}));
}

TEST(Dijkstra, ZeroNegativeAndNaNEntriesAreNeverFollowed) {
    for (double entry : {0.0, -0.0, -1.0, -kInf, kNaN}) {
        SCOPED_TRACE(entry);
        // 0 -> 1 (5), 0 -> 2 (entry), 2 -> 1 (1): the cheap way through 2
        // would need the non-edge.
        const Paths p = run(matrix(3, {{0, 1, 5.0}, {0, 2, entry}, {2, 1, 1.0}}), 3, 1);
        EXPECT_EQ(p.dist, (std::vector<double>{0.0, 5.0, 16.0}));
        EXPECT_EQ(p.pred, (std::vector<double>{0, 1, 0}));
    }
}

TEST(Dijkstra, EdgesAreDirected) {
    const Paths p = run(matrix(3, {{1, 0, 1.0}, {0, 2, 1.0}}), 3, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 4.0, 1.0}));
    const Paths q = run(matrix(3, {{1, 0, 1.0}, {0, 2, 1.0}}), 3, 2);
    EXPECT_EQ(q.dist, (std::vector<double>{1.0, 0.0, 2.0}));
    EXPECT_EQ(q.pred, (std::vector<double>{2, 0, 1}));
    EXPECT_EQ(q.hops, (std::vector<double>{1, 0, 2}));
}

TEST(Dijkstra, SourceNeverImprovesAndSelfLoopsAreIgnored) {
    const Paths p = run(matrix(2, {{0, 0, 1.0}, {0, 1, 2.0}, {1, 0, 0.5}, {1, 1, 9.0}}), 2, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(p.pred, (std::vector<double>{0, 1}));
}

TEST(Dijkstra, RoundingLengthsFollowTheSameSums) {
    // 1e20 + 1 rounds to 1e20: the second path is not strictly shorter.
    const Paths p = run(matrix(3, {{0, 1, 1e20}, {0, 2, 1e20}, {2, 1, 1.0}}), 3, 1);
    EXPECT_EQ(p.dist, (std::vector<double>{0.0, 1e20, 1e20}));
    EXPECT_EQ(p.pred, (std::vector<double>{0, 1, 1}));
}

TEST(Dijkstra, SingleNode) {
    for (double w : {0.0, 3.0, kNaN}) {
        const Paths p = run({w}, 1, 1);
        EXPECT_EQ(p.dist, (std::vector<double>{0.0}));
        EXPECT_EQ(p.pred, (std::vector<double>{0.0}));
        EXPECT_EQ(p.hops, (std::vector<double>{0.0}));
    }
}

TEST(Dijkstra, NothingIsWrittenForBadCountOrSource) {
    struct Case {
        std::int32_t n, source;
    };
    const std::vector<double> w(9, 1.0);
    for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{3, 0}, Case{3, 4}, Case{3, -2}, Case{0, 0}}) {
        Guarded<double> paths(9, -7.0);
        dijkstra(w.data(), &c.n, &c.source, paths.data());
        EXPECT_TRUE(paths.payload_equals(std::vector<double>(9, -7.0))) << "n=" << c.n << " source=" << c.source;
        EXPECT_TRUE(paths.guards_intact());
    }
}

}  // namespace
