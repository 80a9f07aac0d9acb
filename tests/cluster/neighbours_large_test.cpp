// Larger clouds for the k-d tree: every count on clouds of a few hundred
// points, and clouds of up to 50 000 points with small kMax, the call's own
// choice and the forced tree against the full scan. Labelled "large": the
// valgrind and sanitizer stages leave this program out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cluster/neighbours_tree_checks.h"

namespace {

using namespace quorvex::test;

TEST(NeighboursTreeLarge, CandidatesEqualTheScanForEveryCount) {
    for_each_shape([&](Shape shape, int s) {
        for_seeds(5000 + 100 * s, 2, [&](Rng &rng, std::uint64_t) {
            const Cloud c = random_cloud(rng, shape, uniform_int(rng, 100, 300));
            SCOPED_TRACE("n " + std::to_string(c.n) + " dim " + std::to_string(c.dim));
            expect_same_candidates(c);
        });
    });
}

// Every kMax with a few kMin on clouds of about a hundred points.
TEST(NeighboursTreeLarge, SelectionEqualsThePlainProcedureForEveryKMax) {
    const double limits[] = {-0.5, 0.0, 1.0};
    for_each_shape([&](Shape shape, int s) {
        for_seeds(6000 + 100 * s, 1, [&](Rng &rng, std::uint64_t) {
            Cloud c = random_cloud(rng, shape, uniform_int(rng, 60, 110));
            if (uniform_int(rng, 0, 1)) c.weights = random_weights(rng, c.n);
            SCOPED_TRACE("n " + std::to_string(c.n) + " dim " + std::to_string(c.dim));
            for (std::int32_t k_max = 1; k_max < c.n; ++k_max)
                expect_same_selection(c, shape, k_max, {0, uniform_int(rng, 0, k_max), k_max},
                                      limits[uniform_int(rng, 0, 2)], true);
        });
    });
}

// Up to 50 000 points, beyond the old n * n < 2^31: the call's own choice of
// method (through the C entry point) and the forced tree give the scan's
// rows.
TEST(NeighboursTreeLarge, LargeCloudsEqualTheScan) {
    struct Size {
        std::int32_t n, dim_lo, dim_hi;
    };
    const Size sizes[] = {{3000, 1, 12}, {8000, 1, 8}, {50000, 2, 3}};
    for (const Size &size : sizes)
        for (int s = 0; s < static_cast<int>(Shape::count); ++s) {
            const Shape shape = static_cast<Shape>(s);
            if (size.n == 50000 && shape != Shape::uniform && shape != Shape::blobs) continue;
            SCOPED_TRACE(shape_name(shape));
            for_seeds(7000 + 100 * s + size.n, 1, [&](Rng &rng, std::uint64_t) {
                Cloud c;
                c.n = size.n;
                c.dim = uniform_int(rng, size.dim_lo, size.dim_hi);
                c.points = make_cloud(rng, shape, c.n, c.dim);
                const std::int32_t k_max = uniform_int(rng, 1, 25), k_min = uniform_int(rng, 0, k_max);
                const double angle = uniform_real(rng, -1, 1);
                SCOPED_TRACE("n " + std::to_string(c.n) + " dim " + std::to_string(c.dim) + " kMin " +
                             std::to_string(k_min) + " kMax " + std::to_string(k_max));
                const Rows scan = select_with(c, k_min, k_max, angle, CandidateMethod::scan);
                Guarded<std::int32_t> out(scan.size(), -7);
                estimK_RML(c.points.data(), c.weights.data(), &c.n, &c.dim, &k_min, &k_max, &angle, out.data());
                EXPECT_TRUE(out.guards_intact());
                ASSERT_EQ(out.values(), scan);
                if (shape == Shape::uniform || shape == Shape::blobs) {
                    ASSERT_EQ(select_with(c, k_min, k_max, angle, CandidateMethod::tree), scan);
                }
            });
        }
}

}  // namespace
