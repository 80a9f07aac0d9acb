// dijkstra against a plain transcription of the procedure, bit for bit, on
// many seeded random matrices.
#include "dijkstra_oracle.h"
#include "quorvex.h"
#include "random_graphs.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace quorvex::test;

// Runs dijkstra on seeded matrices and reversed paths and requires the whole result to equal the
// oracle's bit for bit. The result holds 3n reals: distances, then predecessors, then edge counts.
// Sources are numbered from 1, so callers must pass n of at least 1 and a source in 1..n.
void expect_matches_oracle(const std::vector<double> &w, std::int32_t n, std::int32_t source) {
    SCOPED_TRACE("n=" + std::to_string(n) + " source=" + std::to_string(source));
    const Snapshot<double> input(w);
    Guarded<double> paths(3 * static_cast<std::size_t>(n), -7.0);
    dijkstra(w.data(), &n, &source, paths.data());
    EXPECT_TRUE(input.unchanged());
    EXPECT_TRUE(paths.guards_intact());
    const std::vector<double> expected = quorvex::oracle::dijkstra(w, n, source);
    // Bit for bit: the same sums in the same order.
    EXPECT_TRUE(paths.payload_equals(expected));
    // The payload check only says that something differs; this search adds the first differing
    // position and both values. It compares bytes because == would treat 0.0 and -0.0 as equal and
    // a NaN as unequal to itself.
    if (!paths.payload_equals(expected)) {
        const std::vector<double> got = paths.values();
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::memcmp(&got[i], &expected[i], sizeof(double)) != 0) {
                ADD_FAILURE() << "first difference at " << i << ": " << got[i] << " vs " << expected[i];
                break;
            }
    }
}

TEST(DijkstraDifferential, RandomMatrices) {
    for_seeds(2000, 2000, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = random_size(rng);
        // With n = 0 there is no valid source, and the range 1..n for the draw below would be
        // empty.
        if (n == 0) return;
        const std::vector<double> w = random_matrix(rng, n, Entries::Lengths);
        expect_matches_oracle(w, n, uniform_int(rng, 1, n));
    });
}

TEST(DijkstraDifferential, LargerMatrices) {
    for_seeds(6000, 8, [](Rng &rng, std::uint64_t) {
        // These sizes lie above the 300 that random_size can reach.
        const std::int32_t n = uniform_int(rng, 400, 900);
        const std::vector<double> w = random_matrix(rng, n, Entries::Lengths);
        expect_matches_oracle(w, n, uniform_int(rng, 1, n));
    });
}

TEST(DijkstraDifferential, EverySourceOfSmallGraphs) {
    for_seeds(7000, 60, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 12);
        const std::vector<double> w = random_matrix(rng, n, Entries::Lengths);
        for (std::int32_t s = 1; s <= n; ++s) expect_matches_oracle(w, n, s);
    });
}

TEST(DijkstraDifferential, ReversedPathsWithRandomLengths) {
    for_seeds(8000, 12, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 2, 300);
        std::vector<double> w = reversed_path(n);
        // Each direction of an edge gets its own length, so going from a to b may cost 1 and
        // coming back 4. Zero entries are skipped to keep the shape a path.
        for (double &x : w)
            if (x != 0.0) x = static_cast<double>(uniform_int(rng, 1, 4));
        expect_matches_oracle(w, n, 1);
        expect_matches_oracle(w, n, uniform_int(rng, 1, n));
    });
}

}  // namespace
