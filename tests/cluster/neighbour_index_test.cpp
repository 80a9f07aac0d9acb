// The shared index: rows read through it equal estimK_RML's on the tree's
// and the scan's clouds, whatever the split of its build and of the rows;
// the buffer is the same bit for bit whatever the split; every field
// altered, and every buffer built for something else, gives its status with
// nothing written.
#include "neighbour_index_build.h"
#include "neighbours_clouds.h"
#include "quorvex.h"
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

// Hands one row range to estimK_RML_index_rows and returns its status instead of checking it, so
// the same helper serves the tests that expect rows and those that expect a refusal. With
// `caller_order` 0, `out` holds just the `count` rows from `first` on; with 1 it must hold the
// whole table, as the rows land at their places in it.
std::int32_t read_rows(const Cloud &c, const Args &a, const std::vector<double> &index, std::int32_t first,
                       std::int32_t count, Guarded<std::int32_t> &out, std::int32_t caller_order = 0) {
    // The length passed is the vector's real size, so a cut or lengthened buffer is described as
    // it is and the callee has to notice that it does not fit the call.
    const double length = static_cast<double>(index.size());
    std::int32_t status = -1;
    estimK_RML_index_rows(c.points.data(), c.weights.data(), &a.n, &a.dim, &a.k_min, &a.k_max, &a.angle, index.data(),
                          &length, &first, &count, &caller_order, out.data(), &status);
    return status;
}

// The table put together from `blocks` row ranges of unequal sizes.
std::vector<std::int32_t> table_by_blocks(const Cloud &c, const Args &a, const std::vector<double> &index,
                                          std::int32_t blocks) {
    // Neighbouring blocks share a cut point, so the ranges leave no gap and no overlap, and
    // appending them in order gives rows 0 to n - 1.
    std::vector<std::int32_t> table;
    for (std::int32_t b = 0; b < blocks; ++b) {
        // Cut points that do not divide evenly: b^2 spacing.
        const auto cut = [&](std::int32_t j) {
            // For n = 300 and 3 blocks the cuts are 0, 33, 133 and 300, so the blocks have 33, 100
            // and 167 rows. The last cut is exactly n, and the product is taken in 64 bits before
            // the division brings it back into range.
            return static_cast<std::int32_t>(std::int64_t{a.n} * j * j / (std::int64_t{blocks} * blocks));
        };
        const std::int32_t first = cut(b), count = cut(b + 1) - first;
        // A cell the call leaves out keeps -7, which is no row value, so the comparison with the
        // whole table shows it.
        Guarded<std::int32_t> out(static_cast<std::size_t>(count) * a.k_max, -7);
        EXPECT_EQ(read_rows(c, a, index, first, count, out), QUORVEX_STATUS_OK);
        EXPECT_TRUE(out.guards_intact());
        const std::vector<std::int32_t> rows = out.values();
        table.insert(table.end(), rows.begin(), rows.end());
    }
    return table;
}

// The table from `blocks` ranges of the index's order, each written into
// the whole table; every row written exactly once.
std::vector<std::int32_t> table_by_index_blocks(const Cloud &c, const Args &a, const std::vector<double> &index,
                                                std::int32_t blocks) {
    // One buffer for all ranges: a range of the index's order names rows scattered over the table,
    // so no block has a contiguous piece of its own. A row that no block writes stays at -7.
    Guarded<std::int32_t> out(static_cast<std::size_t>(a.n) * a.k_max, -7);
    for (std::int32_t b = 0; b < blocks; ++b) {
        // Plain even cuts: 300 rows in 7 blocks start at 0, 42, 85, 128, 171, 214 and 257. With n
        // at most 2000 and 7 blocks the product stays far inside 32 bits.
        const std::int32_t first = a.n * b / blocks, count = a.n * (b + 1) / blocks - first;
        EXPECT_EQ(read_rows(c, a, index, first, count, out, 1), QUORVEX_STATUS_OK);
    }
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

// Two properties per cloud: the buffer does not depend on how its build was split, and the table
// does not depend on how its rows were split. The index built in one call is the reference for the
// first, whole_table for the second.
TEST(NeighbourIndex, RowsEqualTheWholeTableForEverySplit) {
    struct Case {
        Shape shape;
        std::int32_t n, dim;  // dim 2, 3: the tree's clouds; 9 at n = 300: the scan's
        bool weighted;
    };
    const Case cases[] = {{Shape::uniform, 300, 2, false},      {Shape::uniform, 300, 9, false},
                          {Shape::blobs, 2000, 3, false},       {Shape::duplicates, 700, 2, false},
                          {Shape::integer_grid, 500, 2, false}, {Shape::line, 400, 3, true},
                          {Shape::uniform, 1500, 2, true},      {Shape::ulps_apart, 300, 2, false},
                          {Shape::huge, 300, 2, false},         {Shape::uniform, 64, 1, false}};
    // Each case takes the next seed, 97000 to 97009, so a case put in the middle changes the
    // clouds of those after it. The trace is made before the increment and names the seed in use.
    std::uint64_t seed = 97000;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << shape_name(k.shape) << ", n " << k.n << ", dim " << k.dim
                                        << (k.weighted ? ", weighted" : ""));
        SCOPED_TRACE(seed_note(seed));
        Rng rng(seed++);
        Cloud c;
        c.n = k.n;
        c.dim = k.dim;
        c.points = make_cloud(rng, k.shape, c.n, c.dim);
        if (k.weighted) c.weights = random_weights(rng, c.n);
        const Args a{c.n, c.dim, 3, 12, 0.2};
        const std::vector<std::int32_t> whole = whole_table(c, a);
        const std::vector<double> index = build_index(c.points, c.n, c.dim, a.k_max);
        // The number of parts is only a request: build_index goes on with the count the build
        // hands back, so 5 and 1000 are fine here although estimK_RML_index_part itself takes no
        // count like 3.
        for (std::int32_t parts : {2, 5, 16, 1000}) {
            SCOPED_TRACE(testing::Message() << parts << " parts");
            // NaN compares unequal even to itself, so a single double the split build never wrote
            // makes the vectors differ. Only 5 is odd, so that split alone is built last part
            // first, which shows that the parts do not depend on each other's order.
            EXPECT_EQ(build_index(c.points, c.n, c.dim, a.k_max, parts, std::nan(""), parts % 2 == 1), index);
        }
        for (std::int32_t blocks : {1, 3, 7}) {
            SCOPED_TRACE(testing::Message() << blocks << " blocks");
            EXPECT_EQ(table_by_blocks(c, a, index, blocks), whole);
            EXPECT_EQ(table_by_index_blocks(c, a, index, blocks), whole);
        }
    }
}

// The choice shows in the size alone: an index for the scan is the 16-double header, one for the
// tree goes on with positions, coordinates and boxes. The cases change sides by n (63 to 64), by
// dimension (6 to 9) and by a large kMax (150), and tree_pays has to agree on each.
TEST(NeighbourIndex, TheChoiceOfTreeOrScanIsEstimKRMLs) {
    struct Case {
        std::int32_t n, dim, k_max;
        bool tree;
    };
    const Case cases[] = {
        {63, 2, 5, false}, {64, 2, 5, true}, {300, 9, 12, false}, {300, 6, 12, true}, {300, 2, 150, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "n " << k.n << ", dim " << k.dim << ", kMax " << k.k_max);
        const double length = index_length(k.n, k.dim, k.k_max);
        EXPECT_EQ(length > 16.0, k.tree);
        EXPECT_EQ(k.tree, quorvex::cluster::tree_pays(k.n, k.dim, k.k_max));
    }
}

// A cloud, its index, and a row call that must fail with `status`, leaving
// its output unwritten.
class IndexChecks : public testing::Test {
protected:
    // The index must be a tree's, since the tests alter positions, coordinates and boxes that lie
    // behind the header. `args` is set by its member initializer, so its kMax is already there for
    // the build.
    void SetUp() override {
        Rng rng(97500);
        cloud.n = 200;
        cloud.dim = 3;
        cloud.points = make_cloud(rng, Shape::uniform, cloud.n, cloud.dim);
        index = build_index(cloud.points, cloud.n, cloud.dim, args.k_max);
    }
    // Asks for rows 5 to 14, a range that fits each n the tests pass (100 at the least), so a
    // refusal cannot come from the range itself.
    void expect_refused(const Cloud &c, const Args &a, const std::vector<double> &buffer, std::int32_t status) {
        auto out = Guarded<std::int32_t>::unwritten(static_cast<std::size_t>(10) * a.k_max);
        EXPECT_EQ(read_rows(c, a, buffer, 5, 10, out), status);
        EXPECT_TRUE(out.untouched());
        EXPECT_TRUE(out.guards_intact());
    }
    Cloud cloud;
    // n 200, dim 3, kMin 2, kMax 10, angle 0. The first two must agree with the cloud made in
    // SetUp, or the index would be refused before a test alters anything.
    Args args{200, 3, 2, 10, 0.0};
    // The valid, sealed index; the tests alter copies of it.
    std::vector<double> index;
};

// One double of a sealed index is changed at a time and the seal is not renewed. What describes
// the call (version, n, dim, kMax) must come back as a mismatch, what describes the buffer itself
// as corrupt.
TEST_F(IndexChecks, EveryAlteredFieldIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t n = cloud.n, dim = cloud.dim;
    // Offsets in doubles: for 200 points in 3 dimensions the positions start at 16, the
    // coordinates at 216 and the boxes at 816.
    const std::int64_t order = 16, coords = order + n, boxes = coords + n * dim;
    struct Case {
        const char *what;
        std::int64_t at;
        double value;  // NaN: the stored value plus one ulp
        std::int32_t status;
    };
    // Valid positions run from 0 to 199, so 200 is the first one past the cloud. Two values are
    // signals to the loop below and not data: NaN, except at the tree flag and the first position,
    // and -2.
    const Case cases[] = {
        {"magic", 0, 0.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"format", 1, 2.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"major version", 2, 0.0, QUORVEX_STATUS_INDEX_MISMATCH},
        {"minor version", 3, QUORVEX_VERSION_MINOR + 1, QUORVEX_STATUS_INDEX_MISMATCH},
        {"patch version", 4, QUORVEX_VERSION_PATCH + 1, QUORVEX_STATUS_INDEX_MISMATCH},
        {"n", 5, 199.0, QUORVEX_STATUS_INDEX_MISMATCH},
        {"dim", 6, 2.0, QUORVEX_STATUS_INDEX_MISMATCH},
        {"kMax", 7, 11.0, QUORVEX_STATUS_INDEX_MISMATCH},
        {"tree flag to the scan", 8, 0.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"tree flag to 2", 8, 2.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"tree flag NaN", 8, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"leaf size", 9, 16.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"levels", 10, 1.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"recorded length", 11, 1e9, QUORVEX_STATUS_INDEX_CORRUPT},
        {"cloud checksum, low half", 12, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"cloud checksum, high half", 13, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"buffer checksum, low half", 14, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"buffer checksum, high half", 15, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"position past the cloud", order + 7, 200.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"negative position", order + 7, -1.0, QUORVEX_STATUS_INDEX_CORRUPT},
        {"fractional position", order + 7, 3.5, QUORVEX_STATUS_INDEX_CORRUPT},
        {"NaN position", order, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"huge position", order + n - 1, 1e300, QUORVEX_STATUS_INDEX_CORRUPT},
        {"a point twice", order + 1, -2.0 /* the value at order */, QUORVEX_STATUS_INDEX_CORRUPT},
        {"a coordinate", coords + 11, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"a box", boxes + 4, nan, QUORVEX_STATUS_INDEX_CORRUPT},
        {"the last double", -1, nan, QUORVEX_STATUS_INDEX_CORRUPT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> forged = index;
        // -1 stands for the last double, whose offset depends on how many boxes the tree has.
        const std::size_t at = c.at < 0 ? forged.size() - 1 : static_cast<std::size_t>(c.at);
        // -2 copies the first position into the second, which leaves every position in range but
        // names one point twice. One ulp is the smallest change a double can take, so it leaves
        // coordinates and boxes plausible and only a checksum can tell.
        if (c.value == -2.0)
            forged[at] = forged[order];
        else if (std::isnan(c.value) && c.at != 8 && c.at != order)
            forged[at] = std::nextafter(forged[at], 1e308);
        else
            forged[at] = c.value;
        // Makes sure the case altered something, for instance that the value written was not the
        // one stored. The bytes are compared because == would call a NaN different from itself and
        // -0.0 equal to 0.0.
        ASSERT_NE(std::memcmp(&forged[at], &index[at], sizeof(double)), 0);
        expect_refused(cloud, args, forged, c.status);
    }
}

// Here the index is mostly intact but belongs to other arguments or has the wrong extent. A sound
// buffer for another call is a mismatch; one of the wrong length, or without its seal, is corrupt.
TEST_F(IndexChecks, BuffersForAnotherCallAreRefused) {
    {
        SCOPED_TRACE("one coordinate of the cloud moved");
        Cloud moved = cloud;
        // The move is one ulp, and the index still agrees with itself, so only a comparison with
        // the caller's points can find it.
        moved.points[17] = std::nextafter(moved.points[17], 2.0);
        expect_refused(moved, args, index, QUORVEX_STATUS_INDEX_MISMATCH);
    }
    {
        SCOPED_TRACE("-0.0 for +0.0");
        // The two clouds are equal under == and differ in one sign bit, so the refusal needs a
        // check on the bits of the coordinates and not on their values.
        Cloud signed_zero = cloud, plus = cloud;
        plus.points[4] = 0.0;
        signed_zero.points[4] = -0.0;
        expect_refused(signed_zero, args, build_index(plus.points, plus.n, plus.dim, args.k_max),
                       QUORVEX_STATUS_INDEX_MISMATCH);
    }
    // The other dim comes with n = 100 because 100 * 6 = 200 * 3: the cloud's 600 coordinates are
    // then exactly what the arguments promise, and nothing is read past them.
    const struct {
        const char *what;
        Args args;
        std::int32_t status;
    } cases[] = {{"another kMax", {200, 3, 2, 9, 0.0}, QUORVEX_STATUS_INDEX_MISMATCH},
                 {"another dim", {100, 6, 2, 10, 0.0}, QUORVEX_STATUS_INDEX_MISMATCH},
                 {"fewer points", {150, 3, 2, 10, 0.0}, QUORVEX_STATUS_INDEX_MISMATCH},
                 // The argument checks come first.
                 {"bad counts first", {200, 3, 11, 10, 0.0}, QUORVEX_STATUS_NEIGHBOUR_COUNTS}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expect_refused(cloud, c.args, index, c.status);
    }
    const struct {
        const char *what;
        std::size_t size;
    } lengths[] = {{"empty", 0}, {"header only", 16}, {"one short", index.size() - 1}};
    for (const auto &l : lengths) {
        SCOPED_TRACE(l.what);
        // A prefix of the sealed buffer, so each double that is left is still the right one and
        // only the length is wrong.
        const std::vector<double> cut(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(l.size));
        expect_refused(cloud, args, cut, QUORVEX_STATUS_INDEX_CORRUPT);
    }
    SCOPED_TRACE("one longer");
    std::vector<double> longer = index;
    longer.push_back(0.0);
    expect_refused(cloud, args, longer, QUORVEX_STATUS_INDEX_CORRUPT);
    SCOPED_TRACE("unsealed");
    std::vector<double> unsealed = index;
    // 14 and 15 are the two halves of the buffer checksum; everything else stays as built.
    unsealed[14] = unsealed[15] = 0.0;
    expect_refused(cloud, args, unsealed, QUORVEX_STATUS_INDEX_CORRUPT);
}

// A buffer forged and then sealed, so that its checksums hold: other rows at
// worst, never a read outside the buffer (the sanitizer build watches).
TEST_F(IndexChecks, ForgedButSealedBuffersStayInBounds) {
    const std::int64_t n = cloud.n, dim = cloud.dim;
    const std::int64_t order = 16, coords = order + n, boxes = coords + n * dim;
    const double length = static_cast<double>(index.size());
    Rng rng(97600);
    for (int round = 0; round < 40; ++round) {
        // The positions are only shuffled, from the last down, each swapped with one at or before
        // it. They have to remain a permutation, because the seal refuses a position outside the
        // cloud.
        std::vector<double> forged = index;
        // A permutation other than the tree's, boxes and coordinates at random.
        for (std::int64_t j = n - 1; j > 0; --j)
            std::swap(forged[order + j], forged[order + uniform_int(rng, 0, static_cast<int>(j))]);
        // About a quarter of the doubles from the coordinates to the end are replaced, half of
        // those by one of these extremes, so that box distances overflow or become NaN during the
        // search.
        const double specials[] = {0.0, -1e308, 1e308, std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
        for (std::size_t at = static_cast<std::size_t>(coords); at < forged.size(); ++at)
            if (uniform_int(rng, 0, 3) == 0)
                forged[at] = uniform_int(rng, 0, 1) ? specials[uniform_int(rng, 0, 4)] : uniform_real(rng, -2, 2);
        std::int32_t status = -1;
        // The seal is given the real cloud, so the row call below finds both checksums in order
        // and goes on to search the forged tree.
        estimK_RML_index_seal(cloud.points.data(), &cloud.n, &cloud.dim, &args.k_max, forged.data(), &length, &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        Guarded<std::int32_t> out(static_cast<std::size_t>(n) * args.k_max, -7);
        EXPECT_EQ(read_rows(cloud, args, forged, 0, cloud.n, out), QUORVEX_STATUS_OK);
        EXPECT_TRUE(out.guards_intact());
        // The rows are not compared with the true table, as wrong boxes may hide near points. Each
        // value must still lie in 0 to n, which also rules out a cell left at -7.
        for (std::int32_t v : out.values()) ASSERT_TRUE(v >= 0 && v <= cloud.n);
        (void)boxes;
    }
}

// The build and the size call get the same bad arguments; both must leave their outputs alone when
// they refuse.
TEST(NeighbourIndexBuild, EachWrongArgumentGivesItsStatusAndWritesNothing) {
    const std::vector<double> points = {0, 0, 1, 0, 0, 1, 1, 1, 2, 2};
    std::vector<double> with_nan = points;
    with_nan[3] = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        const std::vector<double> *points;
        std::int32_t n, dim, k_max;
        double length;
        std::int32_t status;
    };
    const Case cases[] = {
        {"negative n", &points, -1, 2, 0, 16, QUORVEX_STATUS_NEGATIVE_N},
        {"dimension 0", &points, 5, 0, 2, 16, QUORVEX_STATUS_DIMENSION},
        {"negative kMax", &points, 5, 2, -1, 16, QUORVEX_STATUS_NEIGHBOUR_COUNTS},
        {"kMax = n", &points, 5, 2, 5, 16, QUORVEX_STATUS_NEIGHBOUR_COUNTS},
        {"NaN coordinate", &with_nan, 5, 2, 2, 16, QUORVEX_STATUS_POINT_NOT_FINITE},
        {"length short", &points, 5, 2, 2, 15, QUORVEX_STATUS_INDEX_MISMATCH},
        {"length NaN", &points, 5, 2, 2, std::nan(""), QUORVEX_STATUS_INDEX_MISMATCH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto index = Guarded<double>::unwritten(16);
        // `parts` is written by a build that succeeds, so finding it still 1 shows that a refused
        // call did not touch it.
        std::int32_t status = -99, parts = 1;
        estimK_RML_index_build(c.points->data(), &c.n, &c.dim, &c.k_max, &parts, index.data(), &c.length, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(parts, 1);
        EXPECT_TRUE(index.untouched());
        EXPECT_TRUE(index.guards_intact());
        double length = -5;
        status = -99;
        estimK_RML_index_size(&c.n, &c.dim, &c.k_max, &length, &status);
        // The size call sees only n, dim and kMax, so it can refuse just the first four cases. The
        // test relies on their status codes being smaller than QUORVEX_STATUS_POINT_NOT_FINITE;
        // for the other cases the size call must succeed.
        if (c.status < QUORVEX_STATUS_POINT_NOT_FINITE) {
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(length, -5);
        } else {
            EXPECT_EQ(status, QUORVEX_STATUS_OK);
        }
    }
}

// Stops between the top levels and the parts, the state in which a host calls
// estimK_RML_index_part, and passes it wrong splits.
TEST(NeighbourIndexBuild, PartsOutsideTheSplitAreRefused) {
    Rng rng(97700);
    std::int32_t n = 1000, dim = 2, k_max = 8;
    const std::vector<double> points = make_cloud(rng, Shape::uniform, n, dim);
    const double length = index_length(n, dim, k_max);
    std::vector<double> index(static_cast<std::size_t>(length));
    std::int32_t status = -1, parts = 4;
    estimK_RML_index_build(points.data(), &n, &dim, &k_max, &parts, index.data(), &length, &status);
    ASSERT_EQ(status, QUORVEX_STATUS_OK);
    ASSERT_EQ(parts, 4);
    // Taken after the top levels are built, so that a refused part can be shown to have changed
    // nothing.
    const std::vector<double> before = index;
    // With 4 parts the valid ones are 0 to 3. 1 << 20 is a power of two, but far more parts than
    // 1000 points can be split into.
    const struct {
        const char *what;
        std::int32_t parts, part;
    } cases[] = {{"part past the parts", 4, 4},
                 {"negative part", 4, -1},
                 {"parts not a power of two", 3, 0},
                 {"parts beyond the levels", 1 << 20, 0},
                 {"one part", 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        estimK_RML_index_part(&n, &dim, &k_max, &c.parts, &c.part, index.data(), &length, &status);
        EXPECT_EQ(status, QUORVEX_STATUS_ROW_RANGE);
        EXPECT_EQ(index, before);
    }
    // A position of the part's range out of the cloud is refused before use.
    index[16 + n - 1] = 5e9;
    // The altered position is the last of the 1000, so it falls in the last of the four parts.
    const std::int32_t last = 3;
    estimK_RML_index_part(&n, &dim, &k_max, &parts, &last, index.data(), &length, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_INDEX_CORRUPT);
    // The seal checks the positions as well, and does not put a valid checksum on a bad one.
    estimK_RML_index_seal(points.data(), &n, &dim, &k_max, index.data(), &length, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_INDEX_CORRUPT);
}

TEST(NeighbourIndexBuild, SmallestClouds) {
    const std::vector<double> one = {3.0};
    const std::int32_t caller_order = 0;
    for (std::int32_t n : {0, 1}) {
        // kMax must be 0 for a single point, as it has no neighbour; an empty cloud takes 0 too.
        const std::int32_t dim = 1, k = 0, first = 0;
        const std::vector<double> index = build_index(one, n, dim, k);
        EXPECT_EQ(index.size(), 16u);
        const double length = 16, weights = -1, angle = 0;
        // n * kMax is 0, so there is no cell to write and only the guards can show a stray one.
        auto out = Guarded<std::int32_t>::unwritten(0);
        std::int32_t status = -99;
        estimK_RML_index_rows(one.data(), &weights, &n, &dim, &k, &k, &angle, index.data(), &length, &first, &n,
                              &caller_order, out.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
        EXPECT_TRUE(out.guards_intact());
    }
}

}  // namespace
