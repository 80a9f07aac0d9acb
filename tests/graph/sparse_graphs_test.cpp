// The compressed-row graph routines against the dense ones on the matrix
// their entries describe: labels and paths equal bit for bit, on every kind
// of random matrix the dense tests use, every source of each; the checks of
// the structure, each with its status and the outputs untouched.
#include "quorvex.h"
#include "random_graphs.h"
#include "sparse_rows.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace quorvex::test;
using Labels = std::vector<std::int32_t>;

Labels dense_labels(const std::vector<double> &m, std::int32_t n, std::int32_t symmetric) {
    // The guarded buffer is filled with -7, which is no label, so an entry left unwritten differs
    // from the result it is compared with.
    Guarded<std::int32_t> out(static_cast<std::size_t>(n), -7);
    getConnex(m.data(), &n, &symmetric, out.data());
    return out.values();
}

Labels sparse_labels(const Csr &g, std::int32_t symmetric) {
    Guarded<std::int32_t> out(static_cast<std::size_t>(g.n), -7);
    std::int32_t status = -1;
    getConnexSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &symmetric, out.data(), &status);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which only a void function
    // may do.
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

Labels weak_labels(const Csr &g) {
    Guarded<std::int32_t> out(static_cast<std::size_t>(g.n), -7);
    std::int32_t status = -1;
    weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

std::vector<unsigned char> dense_paths(const std::vector<double> &m, std::int32_t n, std::int32_t source) {
    Guarded<double> out(3 * static_cast<std::size_t>(n), -7.0);
    dijkstra(m.data(), &n, &source, out.data());
    // Bytes and not reals, so that comparing two results is a comparison of bits: 0.0 and -0.0
    // differ, and equal NaN patterns match.
    return out.bytes();
}

std::vector<unsigned char> sparse_paths(const Csr &g, std::int32_t source) {
    // Three runs of n reals: distances, predecessors as 1-based positions, and edge counts.
    Guarded<double> out(3 * static_cast<std::size_t>(g.n), -7.0);
    std::int32_t status = -1;
    dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &source, out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(out.guards_intact());
    return out.bytes();
}

void expect_components_equal(const std::vector<double> &m, std::int32_t n, Rng &rng) {
    SCOPED_TRACE("n=" + std::to_string(n));
    const Csr g = to_csr(m, n, &rng, 0.1);
    // Copies taken before the first call and checked after the last one, so a routine that wrote
    // into its input arrays would be caught.
    const Snapshot<std::int32_t> starts(g.rowStart), columns(g.columns);
    const Snapshot<double> values(g.values);
    for (std::int32_t symmetric : {1, 0}) EXPECT_EQ(sparse_labels(g, symmetric), dense_labels(m, n, symmetric));
    // Weak components are the components of the graph with each edge made two-way, so the dense
    // routine gets the symmetrised matrix and flag 1.
    EXPECT_EQ(weak_labels(g), dense_labels(symmetrised(m, n), n, 1));
    EXPECT_TRUE(starts.unchanged() && columns.unchanged() && values.unchanged());
}

void expect_paths_equal(const std::vector<double> &m, std::int32_t n, Rng &rng) {
    SCOPED_TRACE("n=" + std::to_string(n));
    const Csr g = to_csr(m, n, &rng, 0.1);
    // Sources are 1-based. For n = 0 the loop does not run.
    for (std::int32_t s = 1; s <= n; ++s) {
        SCOPED_TRACE("source=" + std::to_string(s));
        // ASSERT leaves this helper at the first source that differs, so one bad graph does not
        // print up to n failures.
        ASSERT_EQ(sparse_paths(g, s), dense_paths(m, n, s));
    }
}

TEST(SparseGraphs, ComponentsEqualDenseOnRandomMatrices) {
    for_seeds(91000, 1200, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = random_size(rng);
        expect_components_equal(random_matrix(rng, n, Entries::Components), n, rng);
    });
}

TEST(SparseGraphs, ComponentsEqualDenseOnReversedPaths) {
    for (std::int32_t n : {0, 1, 2, 3, 17, 64, 300}) {
        // Seeded by the size, so each size gives the same rows whatever the list holds.
        Rng rng(static_cast<std::uint64_t>(n));
        std::vector<double> m = reversed_path(n);
        expect_components_equal(m, n, rng);
        // One direction only: propagation then depends on which way each
        // edge points, and the weak components do not.
        const std::size_t size = static_cast<std::size_t>(n);
        // Clears the entries below the diagonal, row a and column b < a, so the remaining edges
        // between different nodes run from a lower to a higher position.
        for (std::size_t a = 0; a < size; ++a)
            for (std::size_t b = 0; b < a; ++b) m[a * size + b] = 0.0;
        expect_components_equal(m, n, rng);
    }
}

TEST(SparseGraphs, PathsEqualDenseFromEverySource) {
    for_seeds(92000, 500, [](Rng &rng, std::uint64_t) {
        // Kept to 60 nodes because every node is taken as a source in both forms. The larger test
        // below draws eight sources a graph instead.
        const std::int32_t n = uniform_int(rng, 1, 60);
        expect_paths_equal(random_matrix(rng, n, Entries::Lengths), n, rng);
    });
}

TEST(SparseGraphs, PathsEqualDenseOnLargerMatrices) {
    for_seeds(93000, 6, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 200, 400);
        const std::vector<double> m = random_matrix(rng, n, Entries::Lengths);
        const Csr g = to_csr(m, n, &rng, 0.05);
        for (int k = 0; k < 8; ++k) {
            const std::int32_t s = uniform_int(rng, 1, n);
            ASSERT_EQ(sparse_paths(g, s), dense_paths(m, n, s)) << "source " << s;
        }
    });
}

TEST(SparseGraphs, TiesGoToTheLowestPositionAndTheFirstRelaxation) {
    // 0 -> 1, 0 -> 2 and 0 -> 3 of length 1, then 1 -> 4, 2 -> 4 and 3 -> 4
    // of length 1: node 4 keeps the path through 1, settled first.
    const std::int32_t n = 5;
    std::vector<double> m(25, 0.0);
    // With five columns a row, i = 1 sets m[1], the edge 0 -> 1, and m[9], the edge 1 -> 4; i = 2
    // sets m[2] and m[14], i = 3 sets m[3] and m[19].
    for (int i : {1, 2, 3}) m[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(i) * 5 + 4] = 1.0;
    Rng rng(1);
    const Csr g = to_csr(m, n);
    Guarded<double> out(15, -7.0);
    std::int32_t status = -1, source = 1;
    dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &n, &source, out.data(), &status);
    // Five distances, five predecessors, five edge counts. Node 4 has distance 2 and predecessor
    // 2, which is position 1 counted from 1; the equal paths through positions 2 and 3 do not
    // replace it. The source has predecessor 0.
    EXPECT_EQ(out.values(), (std::vector<double>{0, 1, 1, 1, 2, 0, 1, 1, 1, 2, 0, 1, 1, 1, 2}));
    expect_paths_equal(m, n, rng);
}

TEST(SparseGraphs, NoPositiveEntryLeavesEveryOtherNodeAtOne) {
    const std::int32_t n = 3;
    // Row 0 holds a negative entry and a NaN, row 1 a -0.0 and a negative entry: none of them is a
    // usable length.
    const std::vector<double> m = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0, -2.0, 0.0, 0.0, 0.0};
    const Csr g = to_csr(m, n);
    Guarded<double> out(9, -7.0);
    std::int32_t status = -1, source = 2;
    dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &n, &source, out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    // With no positive entry the largest length is 0, so the unreached value is 3 * 0 + 1 = 1.
    // Source 2 is position 1 and has distance 0; no node has a predecessor or a count.
    EXPECT_EQ(out.values(), (std::vector<double>{1, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(SparseGraphs, EmptyAndSingleNodeGraphs) {
    const Csr empty;
    std::int32_t status = -1;
    // Room for no label at all: a routine that wrote even one would damage the guards checked
    // below.
    Guarded<std::int32_t> none = Guarded<std::int32_t>::unwritten(0);
    for (std::int32_t symmetric : {0, 1}) {
        getConnexSparse(empty.rowStart.data(), empty.cols(), empty.vals(), &empty.n, &symmetric, none.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
    }
    weakComponentsSparse(empty.rowStart.data(), empty.cols(), empty.vals(), &empty.n, none.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(none.guards_intact());

    // A single node without and with a self-loop. The loop cannot shorten the source's distance of
    // 0 and does not change its label.
    for (double loop : {0.0, 2.0}) {
        const Csr one = to_csr({loop}, 1);
        EXPECT_EQ(sparse_labels(one, 1), Labels{1});
        EXPECT_EQ(sparse_labels(one, 0), Labels{1});
        EXPECT_EQ(weak_labels(one), Labels{1});
        EXPECT_EQ(sparse_paths(one, 1), dense_paths({loop}, 1, 1));
    }
}

// ---- The structure checks -------------------------------------------------

struct BadInput {
    const char *what;
    std::int32_t n;
    std::vector<std::int32_t> rowStart;
    std::vector<std::int32_t> columns;
    // 1-based, so 1 to n are valid; the component routines do not read it.
    std::int32_t source;
    std::int32_t status;  // for dijkstraSparse; the components give the same except for a bad source
};

// The rows with two faults fix the order of the checks: offsets before columns, and the range of
// all columns before their order. With n = -1 source 1 is past n too, and the status for n must
// win.
const std::vector<BadInput> kBadInputs = {
    {"negative n", -1, {0}, {}, 1, QUORVEX_STATUS_NEGATIVE_N},
    {"first offset not zero", 2, {1, 1, 1}, {0}, 1, QUORVEX_STATUS_FIRST_OFFSET},
    {"negative first offset", 2, {-1, 0, 0}, {}, 1, QUORVEX_STATUS_FIRST_OFFSET},
    {"decreasing offsets", 3, {0, 2, 1, 2}, {0, 1}, 1, QUORVEX_STATUS_DECREASING_OFFSETS},
    // A decrease is found before a column out of range in an earlier row.
    {"decrease after a bad column", 2, {0, 1, 0}, {5}, 1, QUORVEX_STATUS_DECREASING_OFFSETS},
    {"column = n", 2, {0, 1, 1}, {2}, 1, QUORVEX_STATUS_COLUMN_OUT_OF_RANGE},
    {"negative column", 2, {0, 0, 1}, {-1}, 1, QUORVEX_STATUS_COLUMN_OUT_OF_RANGE},
    // A column out of range in a later row is found before unsorted columns in an earlier one.
    {"bad column after unsorted ones", 3, {0, 2, 3, 3}, {1, 0, 3}, 1, QUORVEX_STATUS_COLUMN_OUT_OF_RANGE},
    {"repeated column", 2, {0, 2, 2}, {1, 1}, 1, QUORVEX_STATUS_COLUMNS_UNSORTED},
    {"decreasing columns", 3, {0, 0, 2, 2}, {2, 0}, 1, QUORVEX_STATUS_COLUMNS_UNSORTED},
    {"source 0", 2, {0, 1, 1}, {1}, 0, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"source n + 1", 2, {0, 1, 1}, {1}, 3, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"any source of an empty graph", 0, {0}, {}, 1, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
    {"negative source", 2, {0, 1, 1}, {1}, -5, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
};

TEST(SparseGraphs, EachWrongInputGivesItsStatusAndWritesNothing) {
    for (const BadInput &c : kBadInputs) {
        SCOPED_TRACE(c.what);
        // A negative n converted straight to size_t would ask for an enormous buffer, so it counts
        // as 0.
        const std::size_t size = c.n > 0 ? static_cast<std::size_t>(c.n) : 0;
        // One real more than there are entries, so that data() points at a real even when there
        // are no columns.
        const std::vector<double> values(c.columns.size() + 1, 1.0);
        // data() of an empty vector may be null, so an address that exists is passed in its place.
        const std::int32_t *cols = c.columns.empty() ? &Csr::kNone : c.columns.data();
        // Components take no source, so an input whose only fault is its source is valid for them
        // and must give OK.
        const std::int32_t component_status =
            c.status == QUORVEX_STATUS_SOURCE_OUT_OF_RANGE ? QUORVEX_STATUS_OK : c.status;
        for (std::int32_t symmetric : {0, 1}) {
            auto labels = Guarded<std::int32_t>::unwritten(size);
            std::int32_t status = -1;
            getConnexSparse(c.rowStart.data(), cols, values.data(), &c.n, &symmetric, labels.data(), &status);
            EXPECT_EQ(status, component_status);
            // Only a rejected input must leave the labels untouched; a valid one writes them. The
            // guards must hold either way.
            if (component_status != QUORVEX_STATUS_OK) {
                EXPECT_TRUE(labels.untouched());
            }
            EXPECT_TRUE(labels.guards_intact());
        }
        auto labels = Guarded<std::int32_t>::unwritten(size);
        std::int32_t status = -1;
        weakComponentsSparse(c.rowStart.data(), cols, values.data(), &c.n, labels.data(), &status);
        EXPECT_EQ(status, component_status);
        if (component_status != QUORVEX_STATUS_OK) {
            EXPECT_TRUE(labels.untouched());
        }

        auto paths = Guarded<double>::unwritten(3 * size);
        // Reset, so that the status left by weakComponentsSparse cannot pass for this call's.
        status = -1;
        dijkstraSparse(c.rowStart.data(), cols, values.data(), &c.n, &c.source, paths.data(), &status);
        EXPECT_EQ(status, c.status);
        // Unconditional, unlike the labels: each input in the table is wrong for dijkstraSparse.
        EXPECT_TRUE(paths.untouched());
        EXPECT_TRUE(paths.guards_intact());
    }
}

// The column checks read all entries in one pass of vector lanes; a fault
// is found wherever it lies (first entry, across a lane, in the tail, at a
// row's first entry), and the range fault wins wherever either lies.
std::int32_t plain_check(const Csr &g) {
    // A full pass over the range before any look at the order, so a column out of range in the
    // last row outranks an unsorted pair in the first.
    for (std::size_t e = 0; e < g.columns.size(); ++e)
        if (g.columns[e] < 0 || g.columns[e] >= g.n) return QUORVEX_STATUS_COLUMN_OUT_OF_RANGE;
    // Starts at the second entry of each row: a row's first column may be lower than the last
    // column of the row before. With offsets {0, 2, 4}, columns {0, 2, 1, 3} are in order.
    for (std::size_t r = 0; r < static_cast<std::size_t>(g.n); ++r)
        for (std::int32_t e = g.rowStart[r] + 1; e < g.rowStart[r + 1]; ++e)
            if (g.columns[static_cast<std::size_t>(e)] <= g.columns[static_cast<std::size_t>(e) - 1])
                return QUORVEX_STATUS_COLUMNS_UNSORTED;
    return QUORVEX_STATUS_OK;
}

TEST(SparseGraphs, ColumnFaultsAreFoundAtEveryPosition) {
    for_seeds(91500, 40, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 14);
        const Csr good = to_csr(random_matrix(rng, n, Entries::Lengths), n, &rng, 0.2);
        for (std::size_t e = 0; e < good.columns.size(); ++e) {
            // Fault 0 is the lowest column too large, 1 a negative column, 2 a copy of the entry
            // before, 3 a swap with it. At entry 0 the last two change nothing, and OK is
            // expected.
            for (int fault = 0; fault < 4; ++fault) {
                SCOPED_TRACE("entry " + std::to_string(e) + ", fault " + std::to_string(fault));
                // A fresh copy each time, so that exactly one fault is present and none is left
                // from the case before.
                Csr g = good;
                if (fault == 0) g.columns[e] = n;
                if (fault == 1) g.columns[e] = -1 - uniform_int(rng, 0, 5);
                if (fault == 2 && e > 0) g.columns[e] = g.columns[e - 1];
                if (fault == 3 && e > 0) std::swap(g.columns[e], g.columns[e - 1]);
                // Computed and not fixed by the kind of fault, because a copy or swap across the
                // start of a row may leave both rows in order, which is valid.
                const std::int32_t expected = plain_check(g);
                std::vector<double> paths(3 * static_cast<std::size_t>(n));
                std::vector<std::int32_t> labels(static_cast<std::size_t>(n));
                // Source 1 exists in every graph, since n is at least 1, so any status but OK must
                // come from the columns.
                std::int32_t status = -1, source = 1;
                dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &source, paths.data(), &status);
                ASSERT_EQ(status, expected);
                weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, labels.data(), &status);
                ASSERT_EQ(status, expected);
            }
        }
    });
}

}  // namespace
