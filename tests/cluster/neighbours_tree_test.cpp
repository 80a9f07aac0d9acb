// The k-d tree's candidates against the full scan's, and the whole selection
// through the tree against the plain procedure, on small clouds of every
// shape over every kMax. Larger clouds are in neighbours_large_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "cluster/neighbours_tree_checks.h"

namespace {

using namespace quorvex::test;

const double kAngleLimits[] = {-1.0, -0.5, 0.0, 0.3, 1.0};

TEST(NeighboursTree, CandidatesEqualTheScanForEveryCount) {
    for_each_shape([&](Shape shape, int s) {
        for_seeds(2000 + 100 * s, 5, [&](Rng &rng, std::uint64_t) {
            const Cloud c = random_cloud(rng, shape, uniform_int(rng, 2, 40));
            SCOPED_TRACE("n " + std::to_string(c.n) + " dim " + std::to_string(c.dim));
            expect_same_candidates(c);
        });
    });
}

// Every kMax with every kMin on the smallest clouds, every kMax with a few
// kMin on larger ones, both trimming measures.
TEST(NeighboursTree, SelectionEqualsThePlainProcedure) {
    for_each_shape([&](Shape shape, int s) {
        for_seeds(3000 + 100 * s, 6, [&](Rng &rng, std::uint64_t seed) {
            const bool smallest = seed % 2 == 0;
            Cloud c = random_cloud(rng, shape, smallest ? uniform_int(rng, 2, 12) : uniform_int(rng, 13, 40));
            if (uniform_int(rng, 0, 1)) c.weights = random_weights(rng, c.n);
            SCOPED_TRACE("n " + std::to_string(c.n) + " dim " + std::to_string(c.dim));
            for (std::int32_t k_max = 1; k_max < c.n; ++k_max) {
                std::vector<std::int32_t> k_mins;
                if (smallest)
                    for (std::int32_t k = 0; k <= k_max; ++k) k_mins.push_back(k);
                else
                    k_mins = {0, uniform_int(rng, 0, k_max), k_max};
                expect_same_selection(c, shape, k_max, k_mins, kAngleLimits[uniform_int(rng, 0, 4)], true);
            }
        });
    });
}

// A cloud with one NaN or infinite coordinate is outside the box argument:
// the tree is not built and every row takes the scan.
TEST(NeighboursTree, NonFiniteCoordinatesTakeTheScan) {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for_seeds(4000, 30, [&](Rng &rng, std::uint64_t) {
        Cloud c = random_cloud(rng, Shape::uniform, uniform_int(rng, 2, 80));
        c.points[uniform_int(rng, 0, static_cast<int>(c.points.size()) - 1)] = specials[uniform_int(rng, 0, 2)];
        const std::int32_t k_max = uniform_int(rng, 1, c.n - 1);
        CandidateSearch search(c.points.data(), c.n, c.dim, k_max, CandidateMethod::tree);
        EXPECT_FALSE(search.uses_tree());
        ASSERT_EQ(select_with(c, 1, k_max, 0.0, CandidateMethod::tree),
                  select_with(c, 1, k_max, 0.0, CandidateMethod::scan));
    });
}

}  // namespace
