// The C edge of the clustering: pointers only, input untouched, output
// written within its length and added to.
#include "cluster/hclust_entry_points.h"
#include "quorvex.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

namespace {

using quorvex::test::Guarded;
using quorvex::test::Snapshot;

// Fills an n by n matrix with repeatable values from 1.0 to 100.9, so no cell equals a marker of
// -1.0. The matrix is not symmetric and its diagonal is not zero. Cell 1 gets 1.0 + 761 / 10.0 =
// 77.1.
std::vector<double> spread(std::int32_t n) {
    std::vector<double> d(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = 1.0 + static_cast<double>((i * 2654435761u) % 1000) / 10.0;
    return d;
}

TEST(RandHclustEdge, ReadsInputsOnlyAndAddsWithinTheOutput) {
    const std::int32_t n = 9;
    std::vector<double> d = spread(n);
    // Row 0, column 1 only; the mirror cell d[9] keeps its distance.
    d[1] = -1.0;  // one missing distance
    const Snapshot<double> before(d);
    const double missing = -1.0;
    Guarded<std::int32_t> counts(static_cast<std::size_t>(n), 3);
    rand_hclust(d.data(), &n, &missing, counts.data());
    EXPECT_TRUE(before.unchanged());
    EXPECT_TRUE(counts.guards_intact());
    std::int64_t weighted = 0;
    // Slot s counts clusters of s + 1 points, so the gains over the starting 3, weighted by size,
    // must cover each point once: clusters of 4 and 5 give 4 + 5 = 9.
    for (std::size_t s = 0; s < counts.size(); ++s) weighted += static_cast<std::int64_t>(s + 1) * (counts.get(s) - 3);
    EXPECT_EQ(weighted, n);
}

// The draws are seeded from the calendar second: two calls inside one second
// agree. Retried until both calls fall in the same second.
TEST(RandHclustEdge, CallsInTheSameSecondAgree) {
    const std::int32_t n = 40;
    const std::vector<double> d = spread(n);
    // Equals cells 295 and 1295 exactly, so the marker occurs in the input.
    const double missing = 50.5;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<std::int32_t> a(static_cast<std::size_t>(n), 0), b(static_cast<std::size_t>(n), 0);
        const std::time_t start = std::time(nullptr);
        rand_hclust(d.data(), &n, &missing, a.data());
        rand_hclust(d.data(), &n, &missing, b.data());
        // An unchanged second around both calls proves they shared a seed.
        if (std::time(nullptr) != start) continue;
        EXPECT_EQ(a, b);
        return;
    }
    GTEST_SKIP() << "no two calls fell in the same second";
}

using quorvex::cluster::entry_points::EntryPoint;
using quorvex::cluster::entry_points::kEntryPoints;

// Every entry point adds to the counts it is given: two calls on an input
// that always ends in one cluster of n leave 2 more at n - 1, and the cells
// before stay as they were.
TEST(RandHclustEntryPoints, CountsAccumulateOverCalls) {
    const std::int32_t n = 5;
    std::vector<double> d = spread(n);
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t b = 0; b < a; ++b)
            d[static_cast<std::size_t>(a) * n + b] = d[static_cast<std::size_t>(b) * n + a];
    for (const EntryPoint &entry : kEntryPoints) {
        SCOPED_TRACE(entry.name);
        Guarded<std::int32_t> counts(static_cast<std::size_t>(n), 0);
        counts.set(0, 4);
        counts.set(4, 1);
        entry.call(d, n, -1.0, counts.data(), -3);
        entry.call(d, n, -1.0, counts.data(), 8);
        EXPECT_EQ(counts.values(), (std::vector<std::int32_t>{4, 0, 0, 0, 3}));
        EXPECT_TRUE(counts.guards_intact());
    }
}

// With n <= 0 no entry point reads a distance or writes a count.
TEST(RandHclustEntryPoints, NoPointsWriteNothing) {
    for (const EntryPoint &entry : kEntryPoints) {
        SCOPED_TRACE(entry.name);
        for (const std::int32_t none : {0, -1, -3, std::numeric_limits<std::int32_t>::min()}) {
            Guarded<std::int32_t> untouched(1, 7);
            entry.call({}, none, 0.0, untouched.data(), 1);
            EXPECT_EQ(untouched.get(0), 7) << "n " << none;
            EXPECT_TRUE(untouched.guards_intact());
        }
    }
}

}  // namespace
