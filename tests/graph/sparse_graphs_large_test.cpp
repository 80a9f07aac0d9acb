// The compressed-row routines on graphs beyond the dense form's 46 340
// nodes, against plain transcriptions read from the same rows: random
// directed graphs of a few components, with NaN, -0.0, negative and zero
// stored entries, self-loops, and integer lengths with many equal paths.
#include "quorvex.h"
#include "sparse_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using namespace quorvex::test;

// n nodes in `parts` blocks of consecutive positions after a random
// relabelling, mean out-degree `degree` inside each block.
Csr random_graph(Rng &rng, std::int32_t n, int parts, double degree, bool integer_lengths) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<std::int32_t> name(size);
    std::iota(name.begin(), name.end(), 0);
    std::shuffle(name.begin(), name.end(), rng);
    std::vector<std::vector<std::pair<std::int32_t, double>>> rows(size);
    // Block length rounded up, so that `parts` blocks cover all n nodes: 46341 nodes in 8 parts
    // give 46348 / 8 = 5793, with 5790 left for the last block.
    const std::size_t block = (size + static_cast<std::size_t>(parts) - 1) / static_cast<std::size_t>(parts);
    const std::size_t edges = static_cast<std::size_t>(degree * static_cast<double>(n));
    for (std::size_t k = 0; k < edges; ++k) {
        const std::size_t a = static_cast<std::size_t>(uniform_int(rng, 0, n - 1));
        // Both ends of an edge come from the same block, so no component spans two blocks. With
        // blocks of 5793, a = 6000 gives lo = 5793 and hi = 11585; the min keeps hi inside the
        // graph in the last, shorter block.
        const std::size_t lo = a / block * block, hi = std::min(size, lo + block) - 1;
        const std::size_t b = static_cast<std::size_t>(uniform_int(rng, static_cast<int>(lo), static_cast<int>(hi)));
        double w = integer_lengths ? static_cast<double>(uniform_int(rng, 1, 3)) : uniform_real(rng, 0.01, 5.0);
        // Four of the 41 equally likely draws replace the length, so about one entry in ten is
        // NaN, a zero of either sign or negative, with integer lengths too.
        switch (uniform_int(rng, 0, 40)) {
        case 0:
            w = std::numeric_limits<double>::quiet_NaN();
            break;
        case 1:
            w = -0.0;
            break;
        case 2:
            w = 0.0;
            break;
        case 3:
            w = -1.0;
            break;
        default:
            break;
        }
        // The relabelling is applied to both ends as the edge is stored, which scatters each block
        // over the whole range of positions.
        rows[static_cast<std::size_t>(name[a])].push_back({name[b], w});
    }
    Csr g;
    g.n = n;
    for (auto &row : rows) {
        // Ordering by column alone keeps the lengths out of the comparison: a NaN compared with <
        // would not give the ordering std::sort requires.
        std::sort(row.begin(), row.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        // A pair of nodes drawn twice would repeat a column, which the routines reject.
        // std::unique drops neighbouring equals only, hence the sort first; the out-degree may end
        // up a little below `degree`.
        row.erase(std::unique(row.begin(), row.end(), [](const auto &x, const auto &y) { return x.first == y.first; }),
                  row.end());
        for (const auto &[c, w] : row) {
            g.columns.push_back(c);
            g.values.push_back(w);
        }
        // One end offset for every row, empty ones included, so that rowStart ends with n + 1
        // offsets.
        g.rowStart.push_back(static_cast<std::int32_t>(g.columns.size()));
    }
    return g;
}

std::vector<std::int32_t> labels_of(const Csr &g, std::int32_t symmetric) {
    // -7 is no valid label, so a node the routine skipped shows up in the comparison.
    std::vector<std::int32_t> labels(static_cast<std::size_t>(g.n), -7);
    std::int32_t status = -1;
    getConnexSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &symmetric, labels.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    return labels;
}

TEST(SparseGraphsLarge, ComponentsEqualThePlainMethods) {
    for_seeds(94000, 3, [](Rng &rng, std::uint64_t seed) {
        // 46341 is the first size whose square, 2147488281, exceeds the largest int32, 2147483647.
        const std::int32_t n = 46341 + uniform_int(rng, 0, 30000);
        const Csr g = random_graph(rng, n, 8, seed == 94000 ? 1.0 : 3.0, false);
        // The graph is not symmetric, yet flag 1 is still well defined: the sweep follows stored
        // edges from the lowest unlabelled node, and the plain method does the same.
        EXPECT_EQ(labels_of(g, 1), quorvex::oracle::sweep_labels(g));
        EXPECT_EQ(labels_of(g, 0), quorvex::oracle::propagation_labels(g));

        // Weak components: the sweep of the graph with every edge stored in
        // both directions.
        Csr both;
        both.n = g.n;
        std::vector<std::vector<std::int32_t>> rows(static_cast<std::size_t>(n));
        // The test against 0.0 drops zeros of both signs and keeps NaN and negative entries, which
        // count as edges for components.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::int32_t e = g.rowStart[r]; e < g.rowStart[r + 1]; ++e)
                if (g.values[static_cast<std::size_t>(e)] != 0.0) {
                    rows[r].push_back(g.columns[static_cast<std::size_t>(e)]);
                    rows[static_cast<std::size_t>(g.columns[static_cast<std::size_t>(e)])].push_back(
                        static_cast<std::int32_t>(r));
                }
        for (auto &row : rows) {
            std::sort(row.begin(), row.end());
            // A self-loop is pushed twice into its own row, and an edge stored in both directions
            // gives each row a duplicate; both must go before the columns are strictly ascending.
            row.erase(std::unique(row.begin(), row.end()), row.end());
            both.columns.insert(both.columns.end(), row.begin(), row.end());
            // The lengths are replaced by 1.0, since only whether an entry is nonzero matters to
            // the sweep.
            both.values.insert(both.values.end(), row.size(), 1.0);
            both.rowStart.push_back(static_cast<std::int32_t>(both.columns.size()));
        }
        std::vector<std::int32_t> weak(static_cast<std::size_t>(n), -7);
        std::int32_t status = -1;
        weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, weak.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        EXPECT_EQ(weak, quorvex::oracle::sweep_labels(both));
    });
}

TEST(SparseGraphsLarge, PathsEqualThePlainMethod) {
    for_seeds(95000, 2, [](Rng &rng, std::uint64_t seed) {
        const std::int32_t n = 46341 + uniform_int(rng, 0, 10000);
        // Two blocks, so every node outside the source's block must keep the unreached value. The
        // first seed uses lengths 1 to 3, where equal path lengths are common and the tie rules
        // decide the predecessors.
        const Csr g = random_graph(rng, n, 2, 4.0, seed == 95000);
        const std::int32_t source = uniform_int(rng, 1, n);
        std::vector<double> paths(3 * static_cast<std::size_t>(n), -7.0);
        std::int32_t status = -1;
        dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &source, paths.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        const std::vector<double> expected = quorvex::oracle::dijkstra(g, source);
        // All 3n reals are compared as bytes: distances, predecessors and edge counts must agree,
        // including the choice made between equal paths.
        EXPECT_EQ(std::memcmp(paths.data(), expected.data(), paths.size() * sizeof(double)), 0);
    });
}

// A cycle of 10^6 nodes in a random order, and the same chain left open:
// the search goes 10^6 deep without recursion.
TEST(SparseGraphsLarge, StrongComponentsOfALongCycleAndChain) {
    const std::int32_t n = 1000000;
    Rng rng(96100);
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Position 0 stays first, so the open chain starts there and a search from position 0 runs
    // through all the nodes in a single descent.
    std::shuffle(order.begin() + 1, order.end(), rng);
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "cycle" : "chain");
        // -1 marks a node without an outgoing edge; only the last node of the open chain keeps it.
        std::vector<std::int32_t> next(static_cast<std::size_t>(n), -1);
        for (std::size_t k = 0; k + 1 < order.size(); ++k) next[static_cast<std::size_t>(order[k])] = order[k + 1];
        if (closed) next[static_cast<std::size_t>(order.back())] = order.front();
        Csr g;
        g.n = n;
        for (std::int32_t to : next) {
            if (to >= 0) {
                g.columns.push_back(to);
                g.values.push_back(1.0);
            }
            g.rowStart.push_back(static_cast<std::int32_t>(g.columns.size()));
        }
        std::vector<std::int32_t> labels(static_cast<std::size_t>(n), -7);
        std::int32_t status = -1;
        strongComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, labels.data(), &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        // On the cycle all nodes share one component, labelled 1 after its lowest position. On the
        // open chain no node can return to another, so each is its own component with label v + 1.
        // ASSERT stops at the first wrong node and not after a million messages.
        for (std::size_t v = 0; v < labels.size(); ++v)
            ASSERT_EQ(labels[v], closed ? 1 : static_cast<std::int32_t>(v + 1)) << "node " << v;
    }
}

TEST(SparseGraphsLarge, StrongComponentsEqualKosaraju) {
    for_seeds(96200, 3, [](Rng &rng, std::uint64_t seed) {
        const std::int32_t n = 46341 + uniform_int(rng, 0, 60000);
        // At mean out-degree 1 strong components tend to stay small; at 2.5 a block is dense
        // enough for a large one, so the seeds cover both shapes.
        const Csr g = random_graph(rng, n, 8, seed == 96200 ? 1.0 : 2.5, false);
        std::vector<std::int32_t> labels(static_cast<std::size_t>(n), -7);
        std::int32_t status = -1;
        strongComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, labels.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        EXPECT_EQ(labels, quorvex::oracle::strong_labels(g));
    });
}

// Many sources on a graph past the dense form's size: distances bit for bit
// the minimum of dijkstraSparse's runs from each, and with a limit the
// nodes within it as without.
TEST(SparseGraphsLarge, SeveralSourcesEqualTheNearestSingleSource) {
    for_seeds(96300, 2, [](Rng &rng, std::uint64_t seed) {
        const std::int32_t n = 46341 + uniform_int(rng, 0, 20000);
        const std::size_t size = static_cast<std::size_t>(n);
        const Csr g = random_graph(rng, n, 2, 4.0, seed == 96300);
        std::vector<std::int32_t> sources(20);
        // Drawn independently, so the same source may appear twice and the call must still return
        // OK.
        for (auto &s : sources) s = uniform_int(rng, 1, n);
        // Infinity lasts only until the first run, because a node no source reaches gets a finite
        // unreached value in every run. That value then survives the minimum and is what the joint
        // run must give.
        std::vector<double> best(size, std::numeric_limits<double>::infinity()), one(3 * size);
        std::int32_t status = -1;
        for (std::int32_t s : sources) {
            dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &s, one.data(), &status);
            ASSERT_EQ(status, QUORVEX_STATUS_OK);
            for (std::size_t v = 0; v < size; ++v) best[v] = std::min(best[v], one[v]);
        }
        const std::int32_t count = static_cast<std::int32_t>(sources.size());
        std::vector<double> paths(3 * size), limited(3 * size);
        std::vector<std::int32_t> origins(size), limited_origins(size);
        const double no_limit = std::numeric_limits<double>::infinity();
        dijkstraSparseSources(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources.data(), &count, &no_limit,
                              paths.data(), origins.data(), &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        // Only the n distances are compared; best holds no predecessors or counts.
        EXPECT_EQ(std::memcmp(paths.data(), best.data(), size * sizeof(double)), 0);
        // The exact distance of the middle node, so if it is reached it lies right on the limit
        // and tests that the limit is inclusive. If it is not reached, the limit is the unreached
        // value and cuts nothing off.
        const double limit = paths[size / 2];
        double max_w = 0.0;
        for (double w : g.values)
            if (w > max_w) max_w = w;
        // Larger than any shortest path, which has at most n - 1 edges of at most max_w each. The
        // comparison above skips NaN and negative entries.
        const double unreached = static_cast<double>(n) * max_w + 1.0;
        dijkstraSparseSources(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources.data(), &count, &limit,
                              limited.data(), limited_origins.data(), &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        for (std::size_t v = 0; v < size; ++v) {
            // The origin has to be tested as well as the distance: when the limit equals the
            // unreached value, the distance test alone would accept nodes that no source reaches.
            const bool within = origins[v] != 0 && paths[v] <= limit;
            ASSERT_EQ(limited_origins[v], within ? origins[v] : 0) << "node " << v;
            ASSERT_EQ(limited[size + v], within ? paths[size + v] : 0.0) << "node " << v;
            // Beyond the limit a node must look just like one never reached: origin 0, predecessor
            // 0 and the unreached distance, with no tentative value left behind.
            const double expected = within ? paths[v] : unreached;
            ASSERT_EQ(std::memcmp(&limited[v], &expected, sizeof(double)), 0) << "node " << v;
        }
    });
}

}  // namespace
