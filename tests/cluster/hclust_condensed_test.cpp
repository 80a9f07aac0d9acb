// The clustering from condensed distances against the square export on the
// symmetric matrix with the same pairs, through the C edge: the same
// histogram, bit for bit, for every seed and kind of input, whatever the
// matrix's diagonal; and the statuses of the two exports that report one.
#include "cluster/hclust_cases.h"
#include "quorvex.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace quorvex::cluster {
namespace {

using namespace cases;
using test::Guarded;
using test::Snapshot;

// The three seeded exports on one symmetric input, each into counts that
// start at `start`: the condensed and the square with a status must add
// what rand_hclust_seeded adds, and report QUORVEX_STATUS_OK.
void expect_exports_agree(const Input &in, std::int32_t seed, std::int32_t start) {
    const std::vector<double> square = symmetrised(in.d, in.n);
    const std::vector<double> condensed = condensed_of(square, in.n);
    const Snapshot<double> square_before(square), condensed_before(condensed);
    const auto cells = static_cast<std::size_t>(in.n);
    Guarded<std::int32_t> plain(cells, start), with_status(cells, start), from_condensed(cells, start);
    rand_hclust_seeded(square.data(), &in.n, &in.missing, plain.data(), &seed);
    std::int32_t status = -1;
    rand_hclust_seeded_status(square.data(), &in.n, &in.missing, with_status.data(), &seed, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    status = -1;
    rand_hclust_condensed(in.n > 1 ? condensed.data() : nullptr, &in.n, &in.missing, from_condensed.data(), &seed,
                          &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    ASSERT_EQ(from_condensed.values(), plain.values()) << "n " << in.n;
    ASSERT_EQ(with_status.values(), plain.values()) << "n " << in.n;
    EXPECT_TRUE(plain.guards_intact() && with_status.guards_intact() && from_condensed.guards_intact());
    EXPECT_TRUE(square_before.unchanged() && condensed_before.unchanged());
    std::int64_t added = 0;
    for (std::size_t s = 0; s < cells; ++s) added += static_cast<std::int64_t>(s + 1) * (plain.get(s) - start);
    EXPECT_EQ(added, in.n);
}

// The table of kinds the clustering tests use (markers, a NaN marker with
// infinities and NaN, ties, zero and negative distances, signed zeros,
// magnitudes far apart), at n = 0 .. 40, diagonals random.
TEST(RandHclustCondensed, EqualsTheSquareExportOnRandomInputs) {
    test::for_seeds(91000, 600, [](Rng &rng, std::uint64_t seed) {
        const Input in = random_input(rng, test::uniform_int(rng, 0, 40));
        expect_exports_agree(in, static_cast<std::int32_t>(seed * 2654435761u), test::uniform_int(rng, 0, 2));
    });
}

// Past the huge-page threshold of the scratch (n x n doubles of a
// megabyte and more), and past the 32768 candidates one draw reaches.
TEST(RandHclustCondensed, EqualsTheSquareExportPastTheHugePageSize) {
    test::for_seeds(92000, 8, [](Rng &rng, std::uint64_t seed) {
        const Input in = random_input(rng, test::uniform_int(rng, 363, 420));
        expect_exports_agree(in, static_cast<std::int32_t>(seed), 0);
    });
}

// Edge cases whose results are known: n = 1 one singleton, n = 2 apart by
// infinity two, all markers n singletons, and two groups kept apart by
// markers two clusters of two.
TEST(RandHclustCondensed, KnownResults) {
    struct Case {
        const char *name;
        std::int32_t n;
        double missing;
        std::vector<double> pairs;
        std::vector<std::int32_t> counts;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"one point", 1, 0.0, {}, {1}},
        {"two points, infinitely apart", 2, -1.0, {inf}, {2, 0}},
        {"three points, all markers", 3, 5.0, {5.0, 5.0, 5.0}, {3, 0, 0}},
        {"two groups kept apart", 4, -1.0, {1.0, -1.0, -1.0, -1.0, -1.0, 2.0}, {0, 2, 0, 0}},
        {"three points, finite", 3, -1.0, {1.0, 2.0, 3.0}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::int32_t seed : {0, -1, 12345}) {
            Guarded<std::int32_t> counts(c.counts.size(), 0);
            std::int32_t status = -1;
            rand_hclust_condensed(c.pairs.empty() ? nullptr : c.pairs.data(), &c.n, &c.missing, counts.data(), &seed,
                                  &status);
            EXPECT_EQ(status, QUORVEX_STATUS_OK);
            EXPECT_EQ(counts.values(), c.counts);
            EXPECT_TRUE(counts.guards_intact());
        }
    }
}

// Every failure writes its status and nothing else; the size limit is
// checked before anything is read, so these calls pass no distances.
TEST(RandHclustStatus, RefusedSizesWriteOnlyTheirStatus) {
    struct Case {
        std::int32_t n;
        std::int32_t status;
    };
    using Export = void (*)(const double *, const std::int32_t *, const double *, std::int32_t *, const std::int32_t *,
                            std::int32_t *);
    const Export exports[] = {rand_hclust_condensed, rand_hclust_seeded_status};
    for (const Export call : exports) {
        for (const Case c : {Case{-1, QUORVEX_STATUS_NEGATIVE_N},
                             Case{std::numeric_limits<std::int32_t>::min(), QUORVEX_STATUS_NEGATIVE_N},
                             Case{46341, QUORVEX_STATUS_TOO_LARGE},
                             Case{std::numeric_limits<std::int32_t>::max(), QUORVEX_STATUS_TOO_LARGE}}) {
            SCOPED_TRACE(c.n);
            const double missing = 0.0;
            const std::int32_t seed = 3;
            Guarded<std::int32_t> counts(4, 9);
            std::int32_t status = -1;
            call(nullptr, &c.n, &missing, counts.data(), &seed, &status);
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(counts.values(), std::vector<std::int32_t>(4, 9));
            EXPECT_TRUE(counts.guards_intact());
        }
    }
}

}  // namespace
}  // namespace quorvex::cluster
