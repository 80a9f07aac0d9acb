// estimK_RML_rows against the whole table of estimK_RML: every range of rows
// equals the same rows of the whole call, on the tree's and the scan's
// clouds and on clouds that tie in most rows; each wrong argument gives its
// status with the output untouched.
#include "neighbours_clouds.h"
#include "quorvex.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace quorvex::test;

// The rows from `first` on in a buffer of exactly `count` rows, so a call that wrote by absolute
// row number would run into the guards. The call has to succeed; refusals are tested apart from
// this helper.
std::vector<std::int32_t> rows_of(const Cloud &c, const Args &a, std::int32_t first, std::int32_t count) {
    Guarded<std::int32_t> out(static_cast<std::size_t>(count) * a.k_max, -7);
    std::int32_t status = -1;
    estimK_RML_rows(c.points.data(), c.weights.data(), &a.n, &a.dim, &a.k_min, &a.k_max, &a.angle, &first, &count,
                    out.data(), &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

// Makes the whole table once and compares each range with its slice, so an error in a range shows
// up under that range's name.
void expect_ranges_match(const Cloud &c, const Args &a) {
    const std::vector<std::int32_t> whole = whole_table(c, a);
    const std::int32_t n = a.n;
    struct Range {
        const char *what;
        std::int32_t first, count;
    };
    // With n = 300 the single row is 150 and the last block is rows 263 to 299. An empty range may
    // start at n itself. The interior block needs a cloud of at least 164 points.
    const Range ranges[] = {{"empty", 0, 0},        {"empty at the end", n, 0},  {"one row", n / 2, 1},
                            {"first block", 0, 64}, {"interior block", 100, 64}, {"last partial block", n - 37, 37},
                            {"whole cloud", 0, n}};
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.what);
        // Rows lie one after the other, kMax values each: with kMax 12 the block from row 100
        // covers values 1200 to 1967.
        const auto from = whole.begin() + static_cast<std::ptrdiff_t>(r.first) * a.k_max;
        const std::vector<std::int32_t> expected(from, from + static_cast<std::ptrdiff_t>(r.count) * a.k_max);
        EXPECT_EQ(rows_of(c, a, r.first, r.count), expected);
    }
}

TEST(NeighbourRows, EveryRangeEqualsTheWholeTable) {
    struct Case {
        Shape shape;
        std::int32_t dim;  // 2: the tree's clouds; 9: the scan's
        bool weighted;
    };
    const Case cases[] = {{Shape::uniform, 2, false},    {Shape::uniform, 9, false},      {Shape::blobs, 3, false},
                          {Shape::duplicates, 2, false}, {Shape::integer_grid, 2, false}, {Shape::line, 3, true},
                          {Shape::huge, 2, false}};
    // Seeds run from 96000 to 96006 in the order of the cases, so a new case is best added at the
    // end, where it leaves the other clouds as they are.
    std::uint64_t seed = 96000;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << shape_name(k.shape) << ", dim " << k.dim
                                        << (k.weighted ? ", weighted" : ""));
        SCOPED_TRACE(seed_note(seed));
        Rng rng(seed++);
        Cloud c;
        c.n = 300;
        c.dim = k.dim;
        c.points = make_cloud(rng, k.shape, c.n, c.dim);
        if (k.weighted) c.weights = random_weights(rng, c.n);
        expect_ranges_match(c, Args{c.n, c.dim, 3, 12, 0.2});
    }
}

// Except for the last case, which has two faults, each changes one thing in an otherwise valid
// call, so the status can only come from that.
TEST(NeighbourRows, EachWrongArgumentGivesItsStatusAndWritesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> points = {0, 0, 1, 0, 0, 1, 1, 1, 2, 2};
    std::vector<double> with_nan = points, with_inf = points;
    with_nan[3] = nan;
    with_inf[8] = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        const std::vector<double> *points;
        std::int32_t n, dim, k_min, k_max;
        double angle;
        std::int32_t first, count, status;
    };
    // The range cases sit on the edge of 5 rows: 3 + 3 = 6 goes one past the end, and a start at 6
    // is refused even with a count of 0.
    const Case cases[] = {
        {"negative n", &points, -1, 2, 1, 2, 0.0, 0, 0, QUORVEX_STATUS_NEGATIVE_N},
        {"dimension 0", &points, 5, 0, 1, 2, 0.0, 0, 1, QUORVEX_STATUS_DIMENSION},
        {"negative kMin", &points, 5, 2, -1, 2, 0.0, 0, 1, QUORVEX_STATUS_NEIGHBOUR_COUNTS},
        {"kMin above kMax", &points, 5, 2, 3, 2, 0.0, 0, 1, QUORVEX_STATUS_NEIGHBOUR_COUNTS},
        {"kMax = n", &points, 5, 2, 1, 5, 0.0, 0, 1, QUORVEX_STATUS_NEIGHBOUR_COUNTS},
        {"NaN angle", &points, 5, 2, 1, 2, nan, 0, 1, QUORVEX_STATUS_ANGLE},
        {"negative first", &points, 5, 2, 1, 2, 0.0, -1, 1, QUORVEX_STATUS_ROW_RANGE},
        {"negative count", &points, 5, 2, 1, 2, 0.0, 0, -1, QUORVEX_STATUS_ROW_RANGE},
        {"range past n", &points, 5, 2, 1, 2, 0.0, 3, 3, QUORVEX_STATUS_ROW_RANGE},
        {"first past n", &points, 5, 2, 1, 2, 0.0, 6, 0, QUORVEX_STATUS_ROW_RANGE},
        {"NaN coordinate", &with_nan, 5, 2, 1, 2, 0.0, 0, 1, QUORVEX_STATUS_POINT_NOT_FINITE},
        // A bad coordinate outside the range is still found.
        {"infinite coordinate", &with_inf, 5, 2, 1, 2, 0.0, 0, 1, QUORVEX_STATUS_POINT_NOT_FINITE},
        // The range is checked before the coordinates.
        {"range before coordinates", &with_nan, 5, 2, 1, 2, 0.0, 4, 2, QUORVEX_STATUS_ROW_RANGE},
    };
    const double weights = -1.0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 8 cells are more than any case could fill, the largest being 3 rows of 2, so even a call
        // that wrongly went on would be seen as a write here.
        auto out = Guarded<std::int32_t>::unwritten(8);
        // -99 is set anew for each case, so a call that never sets its status fails the comparison
        // instead of passing on the previous result.
        std::int32_t status = -99;
        estimK_RML_rows(c.points->data(), &weights, &c.n, &c.dim, &c.k_min, &c.k_max, &c.angle, &c.first, &c.count,
                        out.data(), &status);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(out.untouched());
        EXPECT_TRUE(out.guards_intact());
    }
}

// Both clouds are valid input and must give OK although there is nothing to return.
TEST(NeighbourRows, SmallestClouds) {
    const double weights = -1.0, angle = 0.0;
    const std::vector<double> one = {3.0};
    for (std::int32_t n : {0, 1}) {
        // A kMax equal to n is refused for 5 points, but an empty cloud with kMax 0 is accepted.
        const std::int32_t dim = 1, k = 0, first = 0;
        auto out = Guarded<std::int32_t>::unwritten(0);
        std::int32_t status = -99;
        // n is also the count, so the range is the whole cloud: no rows, or one row of width 0.
        estimK_RML_rows(one.data(), &weights, &n, &dim, &k, &k, &angle, &first, &n, out.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        EXPECT_TRUE(out.guards_intact());
    }
}

}  // namespace
