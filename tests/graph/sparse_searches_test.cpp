// Strong components and the search from several sources with a limit:
// against plain transcriptions (Kosaraju's method with explicit stacks; the
// element-wise minimum of single-source runs) on the random matrices of the
// dense tests, worked cases whose answer is known, the shortest-path tree's
// consistency, limits around the nodes' distances, and each wrong argument
// with its status and the outputs untouched.
#include "quorvex.h"
#include "random_graphs.h"
#include "sparse_oracle.h"
#include "sparse_rows.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace quorvex::test;
using Labels = std::vector<std::int32_t>;

// Builds small graphs as compressed rows, passes them to the library's strong-component and
// several-source routines, and checks the outputs against oracles, hand-worked answers or
// relations among the outputs. Graphs come from to_csr, from edges_of or from rows written out by
// hand. Wrappers such as strong_labels and search then make the call on guarded buffers and return
// plain vectors. The search checks share one layout: three blocks of n doubles for distance,
// predecessor and edge count, plus n origins. Nodes are 0-based in the rows and edge lists but
// 1-based in sources, predecessors, origins and labels, with 0 meaning none.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The -7 fill cannot pass for a label, since labels start at 1, so a node the call skipped shows
// up in the comparison made by the caller. The status and the guards are checked here with
// non-fatal expectations, so the labels are returned even after a failure.
Labels strong_labels(const Csr &g) {
    Guarded<std::int32_t> out(static_cast<std::size_t>(g.n), -7);
    std::int32_t status = -1;
    strongComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

// Same contract as strong_labels, but into a plain vector: the strong components are the subject
// here and these labels serve as the reference on symmetric graphs.
Labels weak_labels(const Csr &g) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(g.n), -7);
    std::int32_t status = -1;
    weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    return out;
}

// The graph of n nodes with the listed edges of value 1.0 (or `value`).
Csr edges_of(std::int32_t n, const std::vector<std::pair<int, int>> &edges, double value = 1.0) {
    // The edges pass through a dense matrix, so their order in the list does not matter and a
    // repeated pair fills the same cell once. Columns come out ascending within each row, as the
    // row checks demand. Cells not listed are +0.0 and dropped by to_csr, while a listed value of
    // -0.0 is kept as a stored entry.
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> m(size * size, 0.0);
    for (auto [a, b] : edges) m[static_cast<std::size_t>(a) * size + static_cast<std::size_t>(b)] = value;
    return to_csr(m, n);
}

// ---- Strong components ------------------------------------------------------

TEST(StrongComponents, EqualKosarajuOnRandomMatrices) {
    for_seeds(96000, 1500, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = random_size(rng);
        SCOPED_TRACE("n=" + std::to_string(n));
        // The matrix is drawn before to_csr begins, and then about one in ten of its +0.0 cells is
        // stored as well. Both draws use the same generator, so a seed fixes the values and the
        // pattern of stored zeros together.
        const Csr g = to_csr(random_matrix(rng, n, Entries::Components), n, &rng, 0.1);
        // Taken before the call, so that a routine which altered its input rows would be caught
        // even if its labels came out right.
        const Snapshot<std::int32_t> starts(g.rowStart), columns(g.columns);
        const Snapshot<double> values(g.values);
        ASSERT_EQ(strong_labels(g), quorvex::oracle::strong_labels(g));
        EXPECT_TRUE(starts.unchanged() && columns.unchanged() && values.unchanged());
    });
}

TEST(StrongComponents, OnASymmetricMatrixTheyAreTheWeakOnes) {
    for_seeds(96500, 300, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = random_size(rng);
        // With 1.0 in both directions of each edge, a path one way is also a path back, so strong
        // and weak components must coincide. NaN entries compare unequal to 0.0 and become edges
        // here; entries of -0.0 do not.
        const Csr g = to_csr(symmetrised(random_matrix(rng, n, Entries::Components), n), n);
        ASSERT_EQ(strong_labels(g), weak_labels(g));
    });
}

struct KnownCase {
    const char *what;
    Csr graph;
    // One label per node: 1 + the smallest 0-based node of its component. Nodes 1 and 3 joined
    // both ways are therefore both labelled 2.
    Labels labels;
};

// Edges are 0-based pairs (from, to). In the figure eight, 6 -> 2 -> 4 -> 6 and 2 -> 3 -> 2 share
// node 2, so {2, 3, 4, 6} is one component with label 3. Nodes 0 and 5 lead into it with no way
// back and keep their own labels 1 and 6, and node 1 has no edge and gets 2.
std::vector<KnownCase> known_cases() {
    return {
        {"a cycle of four", edges_of(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}), {1, 1, 1, 1}},
        {"a cycle entered at its largest node", edges_of(4, {{3, 1}, {1, 2}, {2, 3}}), {1, 2, 2, 2}},
        {"a chain forward", edges_of(4, {{0, 1}, {1, 2}, {2, 3}}), {1, 2, 3, 4}},
        {"a chain backward", edges_of(4, {{3, 2}, {2, 1}, {1, 0}}), {1, 2, 3, 4}},
        {"self-loops alone join nothing", edges_of(3, {{0, 0}, {1, 1}, {2, 2}}), {1, 2, 3}},
        {"isolated nodes", edges_of(5, {{1, 3}, {3, 1}}), {1, 2, 3, 2, 5}},
        {"two cycles joined one way", edges_of(6, {{4, 5}, {5, 4}, {5, 1}, {1, 2}, {2, 1}}), {1, 2, 2, 4, 5, 5}},
        {"a cycle of NaN edges", edges_of(3, {{0, 2}, {2, 1}, {1, 0}}, kNaN), {1, 1, 1}},
        {"-0.0 entries are no edges", edges_of(3, {{0, 2}, {2, 1}, {1, 0}}, -0.0), {1, 2, 3}},
        {"negative and infinite entries are edges", edges_of(2, {{0, 1}, {1, 0}}, -kInf), {1, 1}},
        // Two cycles through one node, so that the second is closed over a
        // component already open, and a tail into a closed component.
        {"a figure eight with a tail",
         edges_of(7, {{6, 2}, {2, 4}, {4, 6}, {2, 3}, {3, 2}, {0, 3}, {5, 0}}),
         {1, 2, 3, 3, 3, 6, 3}},
    };
}

TEST(StrongComponents, KnownCases) {
    for (const KnownCase &c : known_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strong_labels(c.graph), c.labels);
        // The oracle is held to the same hand-worked labels, so the random comparison does not
        // rest on two implementations that merely agree with each other.
        EXPECT_EQ(quorvex::oracle::strong_labels(c.graph), c.labels);
    }
}

TEST(StrongComponents, StoredZerosAreNoEdges) {
    // The cycle 0 -> 1 -> 2 -> 0 with the closing entry stored as +0.0.
    Csr g;
    // Written out by hand because to_csr without a generator would drop the +0.0 entry, and the
    // point is that it is present in the rows.
    g.n = 3;
    g.rowStart = {0, 1, 2, 3};
    g.columns = {1, 2, 0};
    g.values = {1.0, 1.0, 0.0};
    EXPECT_EQ(strong_labels(g), (Labels{1, 2, 3}));
    // Changing the one value closes the cycle while offsets and columns stay the same, so the
    // different labels can come from nothing but the value.
    g.values[2] = 5.0;
    EXPECT_EQ(strong_labels(g), (Labels{1, 1, 1}));
}

TEST(StrongComponents, EmptyGraphWritesOnlyItsStatus) {
    const Csr empty;
    // A buffer of length zero has no element to write, so a label written at its start would land
    // in a guard.
    auto none = Guarded<std::int32_t>::unwritten(0);
    std::int32_t status = -1;
    strongComponentsSparse(empty.rowStart.data(), empty.cols(), empty.vals(), &empty.n, none.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(none.guards_intact());
}

// ---- Several sources --------------------------------------------------------

struct Search {
    // Three blocks of n: distances, then 1-based predecessors (0 for a source or an unreached
    // node), then the number of edges on the path. Node v has its values at v, n + v and 2n + v.
    std::vector<double> paths;
    // The 1-based source from which each node was reached, or 0 for an unreached node.
    Labels origins;
    std::int32_t status;
};

// The sources are 1-based and may be empty or repeated. The default limit of infinity cuts nothing
// off. The status is returned unchecked, so callers assert it themselves.
Search search(const Csr &g, const std::vector<std::int32_t> &sources, double limit = kInf) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    Guarded<double> paths(3 * n, -7.0);
    Guarded<std::int32_t> origins(n, -7);
    const std::int32_t count = static_cast<std::int32_t>(sources.size());
    // An empty vector may give a null data(), so this stand-by element keeps the pointer valid
    // while the count is 0.
    const std::int32_t none = 0;
    Search out{{}, {}, -1};
    dijkstraSparseSources(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources.empty() ? &none : sources.data(), &count,
                          &limit, paths.data(), origins.data(), &out.status);
    EXPECT_TRUE(paths.guards_intact() && origins.guards_intact());
    out.paths = paths.values();
    out.origins = origins.values();
    return out;
}

// Stricter than ==, which takes +0.0 and -0.0 as equal, and it also lets a NaN match a NaN of the
// same bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The distance given to unreached nodes: n times the largest stored weight, plus 1. Three nodes
// with weights of 2.0 give 3 * 2 + 1 = 7. Negative and NaN weights fail the comparison and leave
// the maximum alone, so a graph without positive weights gives 1.
double unreached_value(const Csr &g) {
    double max_w = 0.0;
    for (double w : g.values)
        if (w > max_w) max_w = w;
    return static_cast<double>(g.n) * max_w + 1.0;
}

// The stored value at 0-based (r, c), found by scanning row r. An absent entry reads as 0.0, just
// like a stored zero, and the tree check rejects both as edges.
double entry(const Csr &g, std::size_t r, std::size_t c) {
    for (std::int32_t e = g.rowStart[r]; e < g.rowStart[r + 1]; ++e)
        if (static_cast<std::size_t>(g.columns[static_cast<std::size_t>(e)]) == c)
            return g.values[static_cast<std::size_t>(e)];
    return 0.0;
}

// The tree of a search: a source at 0 and its own origin; every other node
// reached through its predecessor p with dist = w(p, v) + dist[p] as the
// search rounds it, count and origin following p; an unreached one with the
// unreached value and zeros.
void expect_consistent_tree(const Csr &g, const std::vector<std::int32_t> &sources, const Search &s) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    const double unreached = unreached_value(g);
    std::vector<bool> is_source(n, false);
    // Sources are 1-based, hence the shift; a repeated source just sets the same flag again.
    for (std::int32_t v : sources) is_source[static_cast<std::size_t>(v - 1)] = true;
    for (std::size_t v = 0; v < n; ++v) {
        SCOPED_TRACE("node " + std::to_string(v));
        const double d = s.paths[v], p = s.paths[n + v], h = s.paths[2 * n + v];
        // Sources come first because their predecessor is 0 too, and the next branch would take
        // them for unreached nodes.
        if (is_source[v]) {
            EXPECT_TRUE(d == 0.0 && p == 0.0 && h == 0.0 && s.origins[v] == static_cast<std::int32_t>(v + 1));
        } else if (p == 0.0) {
            EXPECT_TRUE(same_bits(d, unreached) && h == 0.0 && s.origins[v] == 0);
        } else {
            const std::size_t q = static_cast<std::size_t>(p) - 1;
            const double w = entry(g, q, v);
            // A predecessor must be joined by an entry above zero. A missing entry, a zero, a
            // negative value or a NaN fails here, before the distance is examined.
            ASSERT_GT(w, 0.0);
            EXPECT_TRUE(same_bits(d, w + s.paths[q]));
            // The count falls by one at each step back, so with finite counts a chain of
            // predecessors cannot close into a loop.
            EXPECT_EQ(h, s.paths[2 * n + q] + 1.0);
            EXPECT_EQ(s.origins[v], s.origins[q]);
            // Together with the equality above, this means the predecessor was reached as well, so
            // no branch hangs off an unreached node.
            EXPECT_NE(s.origins[v], 0);
        }
    }
}

// Distances bit for bit against the minimum of the single-source runs; each
// reached node's distance is also its origin's own single-source distance.
void expect_nearest_sources(const Csr &g, const std::vector<std::int32_t> &sources) {
    const std::size_t n = static_cast<std::size_t>(g.n);
    const Search s = search(g, sources);
    ASSERT_EQ(s.status, QUORVEX_STATUS_OK);
    const std::vector<double> best = quorvex::oracle::nearest_source_distances(g, sources);
    for (std::size_t v = 0; v < n; ++v) {
        ASSERT_TRUE(same_bits(s.paths[v], best[v])) << "node " << v;
        if (s.origins[v] != 0) {
            // Equal distances from two sources would let either origin pass this check; which one
            // must win is settled by the test of ties.
            const std::vector<double> from = quorvex::oracle::dijkstra(g, s.origins[v]);
            ASSERT_TRUE(same_bits(from[v], s.paths[v])) << "node " << v;
        }
    }
    expect_consistent_tree(g, sources, s);
}

std::vector<std::int32_t> random_sources(Rng &rng, std::int32_t n) {
    // From no source up to six. On a graph of one node all of them are the same, so empty and
    // repeated lists turn up in the random runs without cases of their own.
    std::vector<std::int32_t> sources(static_cast<std::size_t>(uniform_int(rng, 0, 6)));
    for (auto &s : sources) s = uniform_int(rng, 1, n);  // repeats allowed
    return sources;
}

TEST(SeveralSources, DistancesAreTheSmallestOfSingleSourceRuns) {
    for_seeds(97000, 600, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 60);
        const Csr g = to_csr(random_matrix(rng, n, Entries::Lengths), n, &rng, 0.1);
        const std::vector<std::int32_t> sources = random_sources(rng, n);
        expect_nearest_sources(g, sources);
    });
}

TEST(SeveralSources, EverySourceAloneGivesDijkstraSparseBitForBit) {
    for_seeds(97500, 200, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 40);
        const Csr g = to_csr(random_matrix(rng, n, Entries::Lengths), n, &rng, 0.1);
        for (std::int32_t source = 1; source <= n; ++source) {
            SCOPED_TRACE("source " + std::to_string(source));
            std::vector<double> single(3 * static_cast<std::size_t>(n), -7.0);
            std::int32_t status = -1;
            dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &source, single.data(), &status);
            const Search s = search(g, {source});
            ASSERT_EQ(s.status, QUORVEX_STATUS_OK);
            // All three blocks are compared at once, so predecessors and edge counts must agree
            // along with the distances.
            ASSERT_EQ(std::memcmp(s.paths.data(), single.data(), single.size() * sizeof(double)), 0);
            const std::size_t first = static_cast<std::size_t>(source - 1);
            for (std::size_t v = 0; v < s.origins.size(); ++v) {
                // The single-source call has no origins, so reachability is read from its
                // predecessor block. The source needs its own test because its predecessor is 0.
                const bool reached = v == first || single[static_cast<std::size_t>(n) + v] != 0.0;
                ASSERT_EQ(s.origins[v], reached ? source : 0);
            }
        }
    });
}

TEST(SeveralSources, TiesGoToTheSourceSettledFirstNotTheFirstListed) {
    // Sources 3 and 1 (1-based), listed in that order. Node 2 is 1.0 from
    // both: source 1, the lower position, is settled first and keeps it.
    // Node 4 is 2.0 from source 3 directly and through node 2: source 3,
    // settled before node 2, relaxes first and keeps it.
    std::vector<double> m(16, 0.0);
    m[2 * 4 + 1] = m[0 * 4 + 1] = m[1 * 4 + 3] = 1.0;
    m[2 * 4 + 3] = 2.0;
    const Csr g = to_csr(m, 4);
    const Search s = search(g, {3, 1});
    ASSERT_EQ(s.status, QUORVEX_STATUS_OK);
    // Read in blocks of four: distances 0 1 0 2, predecessors 0 1 0 3, edge counts 0 1 0 1. Had
    // node 4 been taken through node 2, its distance would still be 2, but its predecessor would
    // be 2, its count 2 and its origin 1.
    EXPECT_EQ(s.paths, (std::vector<double>{0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 1}));
    EXPECT_EQ(s.origins, (Labels{1, 1, 3, 3}));
    expect_nearest_sources(g, {3, 1});
}

TEST(SeveralSources, NoSourceLeavesEveryNodeUnreached) {
    const Csr g = edges_of(3, {{0, 1}, {1, 2}}, 2.0);
    const Search s = search(g, {});
    ASSERT_EQ(s.status, QUORVEX_STATUS_OK);
    EXPECT_EQ(s.paths, (std::vector<double>{7, 7, 7, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.origins, (Labels{0, 0, 0}));
}

TEST(SeveralSources, RepeatedSourcesCountOnce) {
    const Csr g = edges_of(3, {{0, 1}, {1, 2}}, 2.0);
    const Search once = search(g, {2}), thrice = search(g, {2, 2, 2});
    EXPECT_EQ(thrice.paths, once.paths);
    // Node 1 has no path from node 2, so its origin stays 0. The paths are compared with the
    // single listing, the origins with the known answer.
    EXPECT_EQ(thrice.origins, (Labels{0, 2, 2}));
}

// ---- Limits -------------------------------------------------------------------

// Within the limit every output is the unlimited search's; beyond it the
// node is unreached.
void expect_limited(const Csr &g, const std::vector<std::int32_t> &sources, double limit, const Search &full) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const std::size_t n = static_cast<std::size_t>(g.n);
    const double unreached = unreached_value(g);
    const Search s = search(g, sources, limit);
    ASSERT_EQ(s.status, QUORVEX_STATUS_OK);
    for (std::size_t v = 0; v < n; ++v) {
        SCOPED_TRACE("node " + std::to_string(v));
        const bool within = full.origins[v] != 0 && full.paths[v] <= limit;
        for (std::size_t block = 0; block < 3; ++block) {
            // The unreached value depends on the graph's weights and not on the limit, so a node
            // cut off looks exactly like one with no path.
            const double expected = within ? full.paths[block * n + v] : (block == 0 ? unreached : 0.0);
            ASSERT_TRUE(same_bits(s.paths[block * n + v], expected)) << "block " << block;
        }
        ASSERT_EQ(s.origins[v], within ? full.origins[v] : 0);
    }
}

TEST(Limits, AtBelowAndAboveTheNodesDistances) {
    for_seeds(98000, 300, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 60);
        const Csr g = to_csr(random_matrix(rng, n, Entries::Lengths), n, &rng, 0.1);
        std::vector<std::int32_t> sources = random_sources(rng, n);
        // Without a source every distance would be the unreached value, and the limits would have
        // nothing to separate.
        if (sources.empty()) sources.push_back(uniform_int(rng, 1, n));
        const Search full = search(g, sources);
        // -0.0 must be accepted and act as zero. The largest finite double and infinity should
        // both keep every node whose distance is finite.
        std::vector<double> limits = {0.0, -0.0, kInf, std::numeric_limits<double>::max()};
        for (int k = 0; k < 4; ++k) {
            const double d = full.paths[static_cast<std::size_t>(uniform_int(rng, 0, n - 1))];
            // The distance itself and its two neighbouring doubles: the node stays at d and drops
            // out one step below. When d is 0.0, nextafter towards 0.0 returns 0.0, so no negative
            // limit arises.
            limits.insert(limits.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, kInf)});
        }
        for (double limit : limits) expect_limited(g, sources, limit, full);
    });
}

TEST(Limits, ZeroKeepsTheSourcesOnly) {
    // The weight is positive but tiny, so even a distance of 1e-300 lies beyond a zero limit. The
    // unreached value 3 * 1e-300 + 1 rounds to exactly 1.
    const Csr g = edges_of(3, {{0, 1}, {1, 2}}, 1e-300);
    const Search s = search(g, {1}, 0.0);
    EXPECT_EQ(s.paths, (std::vector<double>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.origins, (Labels{1, 0, 0}));
}

// ---- Wrong arguments ----------------------------------------------------------

struct BadCall {
    const char *what;
    std::int32_t n;
    std::vector<std::int32_t> rowStart, columns, sources;
    // Kept apart from sources.size() so that a case can pass a negative count with a list present.
    std::int32_t nSources;
    double limit;
    std::int32_t status;
};

// Rows with two faults fix the order of the checks: the expected status belongs to the one tested
// first. Columns {1, 0} in row 0 are unsorted, yet column 3 in row 1 of a 3-node graph wins, so
// range is checked over all rows before order. Columns {1, 1} count as unsorted, so a row must
// increase strictly.
const std::vector<BadCall> kBadCalls = {
    {"negative n", -1, {0}, {}, {1}, 1, 1.0, QUORVEX_STATUS_NEGATIVE_N},
    {"first offset", 2, {1, 1, 1}, {0}, {1}, 1, 1.0, QUORVEX_STATUS_FIRST_OFFSET},
    {"decreasing offsets before a bad source",
     3,
     {0, 2, 1, 2},
     {0, 1},
     {9},
     1,
     kNaN,
     QUORVEX_STATUS_DECREASING_OFFSETS},
    {"column out of range after unsorted ones",
     3,
     {0, 2, 3, 3},
     {1, 0, 3},
     {1},
     1,
     1.0,
     QUORVEX_STATUS_COLUMN_OUT_OF_RANGE},
    {"unsorted columns before a bad count", 3, {0, 2, 2, 2}, {1, 1}, {1}, -1, 1.0, QUORVEX_STATUS_COLUMNS_UNSORTED},
    {"negative count before a bad source", 2, {0, 1, 1}, {1}, {0}, -1, -1.0, QUORVEX_STATUS_NEGATIVE_N},
    {"source 0", 2, {0, 1, 1}, {1}, {1, 0}, 2, 1.0, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"source n + 1 before a bad limit", 2, {0, 1, 1}, {1}, {3}, 1, kNaN, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"negative source", 2, {0, 1, 1}, {1}, {2, -4}, 2, 1.0, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"any source of an empty graph", 0, {0}, {}, {1}, 1, 1.0, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"NaN limit", 2, {0, 1, 1}, {1}, {1}, 1, kNaN, QUORVEX_STATUS_LIMIT},
    {"negative limit", 2, {0, 1, 1}, {1}, {1}, 1, -1e-300, QUORVEX_STATUS_LIMIT},
    {"minus infinity", 2, {0, 1, 1}, {1}, {1}, 1, -kInf, QUORVEX_STATUS_LIMIT},
    {"a bad limit with no source", 2, {0, 1, 1}, {1}, {}, 0, -1.0, QUORVEX_STATUS_LIMIT},
};

TEST(SparseSearchArguments, EachWrongArgumentGivesItsStatusAndWritesNothing) {
    for (const BadCall &c : kBadCalls) {
        SCOPED_TRACE(c.what);
        // A negative n cannot size a buffer; such a case gets empty outputs, where the guards
        // still stand.
        const std::size_t size = c.n > 0 ? static_cast<std::size_t>(c.n) : 0;
        // One more value than there are columns, so the pointer is valid even when the rows are
        // empty.
        const std::vector<double> values(c.columns.size() + 1, 1.0);
        const std::int32_t *cols = c.columns.empty() ? &Csr::kNone : c.columns.data();
        const std::int32_t *sources = c.sources.empty() ? &Csr::kNone : c.sources.data();
        auto paths = Guarded<double>::unwritten(3 * size);
        auto origins = Guarded<std::int32_t>::unwritten(size);
        std::int32_t status = -1;
        dijkstraSparseSources(c.rowStart.data(), cols, values.data(), &c.n, sources, &c.nSources, &c.limit,
                              paths.data(), origins.data(), &status);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(paths.untouched() && origins.untouched());
        EXPECT_TRUE(paths.guards_intact() && origins.guards_intact());

        // The row checks are the strong components' too.
        const bool row_fault =
            c.n < 0 || (c.status > QUORVEX_STATUS_NEGATIVE_N && c.status <= QUORVEX_STATUS_COLUMNS_UNSORTED);
        auto labels = Guarded<std::int32_t>::unwritten(size);
        // Reset so that the second call is not judged by the status the first one left behind.
        status = -1;
        strongComponentsSparse(c.rowStart.data(), cols, values.data(), &c.n, labels.data(), &status);
        // A negative source count shares its status with a negative n, so the row fault is decided
        // by n itself and by the range of codes above that status up to unsorted columns. Faults
        // in sources or limit do not concern this routine, which must then return OK.
        EXPECT_EQ(status, row_fault ? c.status : QUORVEX_STATUS_OK);
        // With valid rows the labels are rightly written, so the untouched check applies to row
        // faults alone.
        if (row_fault) {
            EXPECT_TRUE(labels.untouched());
        }
        EXPECT_TRUE(labels.guards_intact());
    }
}

}  // namespace
