// Every export, on ordinary and special inputs and on the counts that leave
// nothing to do: input vectors keep their bytes, and output vectors are
// written only within their stated lengths (guard bytes on both sides).
#include "hardening/values.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include "quorvex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using quorvex::test::for_seeds;
using quorvex::test::Guarded;
using quorvex::test::Rng;
using quorvex::test::Snapshot;
using quorvex::test::uniform_int;

// Runs the exported routines on seeded random inputs and on degenerate counts, and checks which
// memory they touch; with few exceptions, such as the index from checkZero and the zero tail of a
// neighbour row, result values are not judged. Inputs are recorded in a Snapshot once they are
// final and compared after the call, while outputs sit in a Guarded vector whose surroundings are
// checked. Where a call has nothing to do, the payload is also copied beforehand and must come
// back equal. Routines with the same shape share a helper that takes the routine, or a description
// of the call, as its argument.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
// Counts for which a routine has nothing to do and must write nothing.
constexpr std::int32_t kEmptyCounts[] = {0, -1, -7, kIntMin};
// Output length used with those counts: the vector exists, but none of it
// may change.
constexpr std::size_t kSpare = 4;
// Not zero, so a routine that merely clears its output on an empty count is caught as well.
constexpr std::int32_t kSpareFill = 77;

TEST(HostVectors, CheckZeroReadsOnlyItsValues) {
    for_seeds(100, 50, [](Rng &rng, std::uint64_t) {
        const auto len = static_cast<std::size_t>(uniform_int(rng, 0, 12));
        std::vector<std::int32_t> values(len);
        // A third of the entries are forced to 0 and the rest still hit 0 one time in seven, so
        // about 3 in 7 are zero and both outcomes of the search come up often.
        for (auto &v : values) v = uniform_int(rng, 0, 2) == 0 ? 0 : uniform_int(rng, -3, 3);
        const Snapshot<std::int32_t> before(values);
        // One case in four passes a count from -3 to 0 whatever the vector holds; otherwise the
        // count is the true length, which may itself be 0.
        const std::int32_t n = uniform_int(rng, 0, 3) == 0 ? uniform_int(rng, -3, 0) : static_cast<std::int32_t>(len);
        const std::int32_t p = checkZero(values.data(), n);
        EXPECT_TRUE(before.unchanged());
        // A result of 0 is accepted without looking at the values, so this limits where a nonzero
        // answer may point, not whether a zero is found. With n = 4, a result of 3 needs values[3]
        // == 0, and 4 is refused. The range test must come first, because it keeps the index
        // inside the vector.
        EXPECT_TRUE(p == 0 || (p >= 1 && p < n && values[static_cast<std::size_t>(p)] == 0));
    });
}

using LabelMethod = void (*)(const double *, std::int32_t, std::int32_t *);

// Shared body for the labelling exports that take the count by value. The labels themselves are
// not examined, only where they are written and that the matrix survives.
void check_label_method(LabelMethod method, const char *name) {
    SCOPED_TRACE(name);
    for_seeds(200, 60, [method](Rng &rng, std::uint64_t) {
        const auto n = uniform_int(rng, 1, 12);
        const auto adjacency = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
        const Snapshot<double> before(adjacency);
        Guarded<std::int32_t> labels(static_cast<std::size_t>(n), kSpareFill);
        method(adjacency.data(), n, labels.data());
        EXPECT_TRUE(before.unchanged());
        EXPECT_TRUE(labels.guards_intact());
    });
    // The matrix has a single element here, so a routine must decide from the count alone and not
    // rely on there being more to read.
    for (const std::int32_t n : kEmptyCounts) {
        SCOPED_TRACE(n);
        const std::vector<double> adjacency(1, 1.0);
        Guarded<std::int32_t> labels(kSpare, kSpareFill);
        // A copy, not a reference: it has to hold the contents from before the call for the
        // comparison below to mean anything.
        const auto untouched = labels.values();
        method(adjacency.data(), n, labels.data());
        EXPECT_TRUE(labels.guards_intact());
        EXPECT_TRUE(labels.payload_equals(untouched));
    }
}

TEST(HostVectors, WeakConnexSym) { check_label_method(weakConnexSym, "weakConnexSym"); }
TEST(HostVectors, WeakConnexAssym) { check_label_method(weakConnexAssym, "weakConnexAssym"); }

TEST(HostVectors, GetConnex) {
    // Values other than 0 and 1 are included because the flag is a plain integer from the host;
    // kIntMin is the one that cannot be negated in 32 bits.
    for (const std::int32_t symmetric : {0, 1, -1, kIntMin}) {
        SCOPED_TRACE(symmetric);
        for_seeds(300, 40, [symmetric](Rng &rng, std::uint64_t) {
            const std::int32_t n = uniform_int(rng, 1, 12);
            const auto adjacency = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            const Snapshot<double> before(adjacency);
            // The count and the flag are passed by pointer, so they are inputs that could be
            // overwritten too. Holding them in one-element vectors lets a Snapshot watch them like
            // the matrix.
            const std::vector<std::int32_t> n_in{n}, symmetric_in{symmetric};
            const Snapshot<std::int32_t> n_before(n_in), symmetric_before(symmetric_in);
            Guarded<std::int32_t> labels(static_cast<std::size_t>(n), kSpareFill);
            getConnex(adjacency.data(), n_in.data(), symmetric_in.data(), labels.data());
            EXPECT_TRUE(before.unchanged() && n_before.unchanged() && symmetric_before.unchanged());
            EXPECT_TRUE(labels.guards_intact());
        });
        for (const std::int32_t n : kEmptyCounts) {
            const std::vector<double> adjacency(1, 1.0);
            Guarded<std::int32_t> labels(kSpare, kSpareFill);
            const auto untouched = labels.values();
            getConnex(adjacency.data(), &n, &symmetric, labels.data());
            EXPECT_TRUE(labels.guards_intact());
            EXPECT_TRUE(labels.payload_equals(untouched)) << "n " << n;
        }
    }
}

// Unlike the labelling tests above, the labels are input as well as output, so they are filled
// with chosen values before the call.
TEST(HostVectors, ExpandTouchesOnlyItsLabels) {
    for_seeds(400, 80, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 12);
        const auto nn = static_cast<std::size_t>(n);
        const auto adjacency = quorvex::test::special_matrix(rng, nn);
        const Snapshot<double> before(adjacency);
        Guarded<std::int32_t> labels(nn);
        // One label in five is an extreme integer, half of them kIntMin and half kIntMax, and the
        // others lie in 1..n. Extremes would expose arithmetic on labels that overflows, or labels
        // used as an index.
        for (std::size_t i = 0; i < nn; ++i)
            labels.set(
                i, uniform_int(rng, 0, 4) == 0 ? (uniform_int(rng, 0, 1) ? kIntMin : kIntMax) : uniform_int(rng, 1, n));
        // The node counts from 0, so the valid range is 0..n - 1, while the ordinary labels above
        // start at 1.
        expand(adjacency.data(), n, labels.data(), uniform_int(rng, 0, n - 1));
        EXPECT_TRUE(before.unchanged());
        EXPECT_TRUE(labels.guards_intact());
    });
    for (const std::int32_t n : kEmptyCounts) {
        const std::vector<double> adjacency(1, 1.0);
        Guarded<std::int32_t> labels(kSpare, kSpareFill);
        const auto untouched = labels.values();
        // All four calls share one label vector and the checks follow the loop, so a failure names
        // the count but not the node. With an empty count no node is valid, not even 0.
        for (const std::int32_t node : {0, 1, -1, kIntMax}) expand(adjacency.data(), n, labels.data(), node);
        EXPECT_TRUE(labels.guards_intact());
        EXPECT_TRUE(labels.payload_equals(untouched)) << "n " << n;
    }
}

TEST(HostVectors, Dijkstra) {
    for_seeds(500, 80, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 12);
        const auto nn = static_cast<std::size_t>(n);
        const auto weights = quorvex::test::special_matrix(rng, nn);
        const Snapshot<double> before(weights);
        // The source counts from 1, unlike the node given to expand; the cases further down use 0
        // and n + 1 as the nearest values outside the range.
        const std::int32_t source = uniform_int(rng, 1, n);
        // The output is 3 * n doubles, so n = 12 gives 36, and a write at index 36 lands in the
        // guard.
        Guarded<double> paths(3 * nn, -5.0);
        dijkstra(weights.data(), &n, &source, paths.data());
        EXPECT_TRUE(before.unchanged());
        EXPECT_TRUE(paths.guards_intact());
    });
    // No work: n <= 0, or a source outside 1..n.
    struct Case {
        std::int32_t n, source;
    };
    // The first three have no nodes; the others have nodes but a source just outside 1..n or at an
    // integer extreme. {3, 4} and {1, 2} are one past the end, and {3, 0} is what a source counted
    // from 0 would give.
    const Case cases[] = {{0, 1}, {-1, 1}, {kIntMin, 1}, {3, 0}, {3, 4}, {3, -1}, {3, kIntMin}, {3, kIntMax}, {1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " source " << c.source);
        // With a positive count the output keeps its full size, 9 entries for n = 3, so a partial
        // write made before the source is rejected shows up. Otherwise a few spare entries stand
        // in for it.
        const std::size_t len = c.n > 0 ? 3 * static_cast<std::size_t>(c.n) : kSpare;
        // Each factor is widened before multiplying, and only a positive count is converted: a
        // negative one would become a huge size.
        const std::vector<double> weights(c.n > 0 ? static_cast<std::size_t>(c.n) * static_cast<std::size_t>(c.n) : 1,
                                          1.0);
        Guarded<double> paths(len, -5.0);
        const auto untouched = paths.values();
        dijkstra(weights.data(), &c.n, &c.source, paths.data());
        EXPECT_TRUE(paths.guards_intact());
        EXPECT_TRUE(paths.payload_equals(untouched));
    }
}

// The costs vector is read with row stride max(rows, cols), so its length is
// (rows - 1) * size + cols: the test hands over exactly that many.
TEST(HostVectors, HungarianSequenceLeavesCostsAlone) {
    for_seeds(600, 80, [](Rng &rng, std::uint64_t) {
        const std::int32_t rows = uniform_int(rng, 0, 7), cols = uniform_int(rng, 0, 7);
        const auto side = static_cast<std::size_t>(std::max(rows, cols));
        // For 2 x 5 the stride is 5 and the length 1 * 5 + 5 = 10; for 5 x 2 it is 4 * 5 + 2 = 22,
        // since the last row stops after its own columns. The rows > 0 test keeps rows - 1 from
        // going negative before the cast.
        const std::size_t len =
            rows > 0 ? static_cast<std::size_t>(rows - 1) * side + static_cast<std::size_t>(cols) : 0;
        std::vector<std::int32_t> costs(len);
        for (auto &c : costs) c = uniform_int(rng, -50, 50);
        const Snapshot<std::int32_t> before(costs);
        HungarianProblem problem{};
        hungarian_init(&problem, costs.data(), rows, cols, uniform_int(rng, 0, 2));
        // Checked here and again after the free, so a failure tells whether the init or a later
        // step wrote to the costs.
        EXPECT_TRUE(before.unchanged());
        hungarian_solve(&problem);
        hungarian_free(&problem);
        EXPECT_TRUE(before.unchanged());
        // The record must not keep pointers to released storage, including when rows or cols is 0.
        EXPECT_EQ(problem.cost, nullptr);
        EXPECT_EQ(problem.assignment, nullptr);
    });
}

TEST(HostVectors, GetOptAssign) {
    for_seeds(700, 80, [](Rng &rng, std::uint64_t) {
        // len may be 0 while k is at least 1, so the matching must also cope with having no labels
        // at all.
        const std::int32_t k = uniform_int(rng, 1, 8), len = uniform_int(rng, 0, 30);
        const auto a = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
        const auto b = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
        const Snapshot<std::int32_t> a_before(a), b_before(b);
        // The flag is drawn from -1..2, so values beyond plain 0 and 1 are passed as well.
        const std::int32_t maximise = uniform_int(rng, -1, 2);
        Guarded<std::int32_t> match(static_cast<std::size_t>(k), -9);
        getOptAssign(a.data(), b.data(), &k, &len, &maximise, match.data());
        EXPECT_TRUE(a_before.unchanged() && b_before.unchanged());
        EXPECT_TRUE(match.guards_intact());
    });
    for (const std::int32_t k : kEmptyCounts) {
        // The labels stay ordinary and len stays 3, so only k says there is nothing to do; labels
        // 1 and 2 then exceed k, and using them to index a table of size k would go out of bounds.
        const std::vector<std::int32_t> a{1, 2, 1}, b{2, 1, 1};
        const std::int32_t len = 3, maximise = 1;
        Guarded<std::int32_t> match(kSpare, kSpareFill);
        const auto untouched = match.values();
        getOptAssign(a.data(), b.data(), &k, &len, &maximise, match.data());
        EXPECT_TRUE(match.guards_intact());
        EXPECT_TRUE(match.payload_equals(untouched)) << "k " << k;
    }
}

// Keys and companions are in/out over lo..hi only: everything outside the
// range, and the guards, keep their bytes.
template <class Call>
void check_sort_range(Call call, std::uint64_t first_seed) {
    // The callable receives keys, companions and an inclusive range lo..hi counted from 0. Only
    // the entries outside the range are compared; the order reached inside it is not checked here.
    for_seeds(first_seed, 120, [call](Rng &rng, std::uint64_t) {
        const std::size_t len = static_cast<std::size_t>(uniform_int(rng, 1, 20));
        Guarded<double> keys(len);
        Guarded<std::int32_t> companions(len);
        for (std::size_t i = 0; i < len; ++i) {
            keys.set(i, quorvex::test::special_real(rng));
            // Each companion is its own position, so the values are distinct and a companion moved
            // across the edge of the range cannot go unnoticed.
            companions.set(i, static_cast<std::int32_t>(i));
        }
        const auto lo = uniform_int(rng, 0, static_cast<int>(len) - 1);
        // Drawn from lo upwards, so the range holds at least one element and lo == hi occurs. With
        // len = 5 and lo = 3, hi is 3 or 4 and positions 0 to 2 must keep their bytes.
        const auto hi = uniform_int(rng, lo, static_cast<int>(len) - 1);
        const auto keys_before = keys.values();
        const auto companions_before = companions.values();
        call(keys.data(), companions.data(), lo, hi);
        EXPECT_TRUE(keys.guards_intact() && companions.guards_intact());
        for (std::size_t i = 0; i < len; ++i) {
            if (i >= static_cast<std::size_t>(lo) && i <= static_cast<std::size_t>(hi)) continue;
            // Bytes are compared because == would reject an unchanged NaN and would take -0.0 for
            // 0.0.
            EXPECT_EQ(std::memcmp(&keys_before[i], &keys.values()[i], sizeof(double)), 0) << "key " << i;
            EXPECT_EQ(companions_before[i], companions.get(i)) << "companion " << i;
        }
    });
}

TEST(HostVectors, PartitionnerStaysInItsRange) {
    check_sort_range([](double *k, std::int32_t *c, std::int32_t lo, std::int32_t hi) { partitionner(k, c, lo, hi); },
                     800);
}

TEST(HostVectors, QuickSortStaysInItsRange) {
    check_sort_range(quickSort, 900);
    // An empty range (lo >= hi) is left alone, wherever it points.
    Guarded<double> keys(kSpare, 3.0);
    Guarded<std::int32_t> companions(kSpare, kSpareFill);
    const auto k_before = keys.values();
    const auto c_before = companions.values();
    // The pairs cover a single element, a reversed range inside the vector, the widest reversed
    // range, where hi - lo does not fit in 32 bits, and a position before the vector.
    for (const auto &[lo, hi] : {std::pair{2, 2}, std::pair{3, 0}, std::pair{kIntMax, kIntMin}, std::pair{-5, -5}})
        quickSort(keys.data(), companions.data(), lo, hi);
    EXPECT_TRUE(keys.guards_intact() && companions.guards_intact());
    EXPECT_TRUE(keys.payload_equals(k_before) && companions.payload_equals(c_before));
}

// The scalar arguments of one estimK_RML call, gathered so that the tests below can vary them
// freely while neighbours_of handles the vectors. The fields are set by position in some tests, so
// their order matters.
struct NeighbourCall {
    std::int32_t n, dim, kMin, kMax;
    double angleLimit;
    bool matrix;  // weights given as an n x n matrix, or as the single value -1
};

// Runs one call on random points and checks inputs and guards; returns the rows.
std::vector<std::int32_t> neighbours_of(Rng &rng, const NeighbourCall &c, std::vector<double> points) {
    // A negative n is clamped before the cast, which would otherwise turn -1 into an enormous
    // size.
    const auto nn = static_cast<std::size_t>(std::max(c.n, 0));
    std::vector<double> weights = c.matrix ? quorvex::test::distance_matrix(rng, nn) : std::vector<double>{-1.0};
    // An n of 0 would give an empty matrix; one element keeps the pointer handed over valid.
    if (weights.empty()) weights.push_back(0.0);
    const Snapshot<double> points_before(points), weights_before(weights);
    // With n <= 0 and kMax = 3 this is 0, so the payload is empty and any write lands in the
    // guards. With kMax <= 0 the spare entries take its place, and the payload comparison below
    // does the catching.
    const std::size_t len = c.kMax > 0 ? nn * static_cast<std::size_t>(c.kMax) : kSpare;
    Guarded<std::int32_t> neighbours(len, kSpareFill);
    const auto untouched = neighbours.values();
    estimK_RML(points.data(), weights.data(), &c.n, &c.dim, &c.kMin, &c.kMax, &c.angleLimit, neighbours.data());
    EXPECT_TRUE(points_before.unchanged() && weights_before.unchanged());
    EXPECT_TRUE(neighbours.guards_intact());
    if (c.kMax <= 0 || c.n <= 0) {
        EXPECT_TRUE(neighbours.payload_equals(untouched));
    }
    // The values are laid out row by row, kMax entries for each point, which is how the caller
    // indexes them.
    return neighbours.values();
}

TEST(HostVectors, EstimKInsideTheLimits) {
    for_seeds(1000, 60, [](Rng &rng, std::uint64_t) {
        NeighbourCall c{};
        // n starts at 2 because kMax is drawn from 1..n - 1, which would be an empty range for a
        // single point.
        c.n = uniform_int(rng, 2, 12);
        c.dim = uniform_int(rng, 1, 3);
        c.kMax = uniform_int(rng, 1, c.n - 1);
        c.kMin = uniform_int(rng, 0, c.kMax);
        c.angleLimit = quorvex::test::uniform_real(rng, -1.0, 1.0);
        c.matrix = uniform_int(rng, 0, 1) == 1;
        neighbours_of(rng, c,
                      quorvex::test::points_in(rng, static_cast<std::size_t>(c.n), static_cast<std::size_t>(c.dim)));
    });
}

// Outside the limits the routine still stays inside its vectors. kMax >= n:
// the candidates are the n - 1 other points and the rest of each row is 0.
TEST(HostVectors, EstimKOutsideTheLimits) {
    for_seeds(1100, 60, [](Rng &rng, std::uint64_t) {
        NeighbourCall c{};
        c.n = uniform_int(rng, 1, 8);
        c.dim = uniform_int(rng, 1, 3);
        c.kMax = uniform_int(rng, c.n, c.n + 3);
        // kMin is drawn from below 0 to above kMax, so the two limits may also contradict each
        // other.
        c.kMin = uniform_int(rng, -3, c.kMax + 2);
        c.angleLimit = quorvex::test::uniform_real(rng, -1.0, 1.0);
        c.matrix = uniform_int(rng, 0, 1) == 1;
        const auto nn = static_cast<std::size_t>(c.n), kk = static_cast<std::size_t>(c.kMax);
        const auto rows = neighbours_of(rng, c, quorvex::test::points_in(rng, nn, static_cast<std::size_t>(c.dim)));
        // For n = 3 and kMax = 5 there are 2 candidates, so positions 2, 3 and 4 of each row must
        // be 0. For n = 1 the loop starts at 0 and the whole row must be 0.
        for (std::size_t i = 0; i < nn; ++i)
            for (std::size_t l = nn - 1; l < kk; ++l)
                EXPECT_EQ(rows[i * kk + l], 0) << "row " << i << " position " << l;
    });
    for_seeds(1200, 40, [](Rng &rng, std::uint64_t) {
        // Non-finite coordinates.
        NeighbourCall c{uniform_int(rng, 1, 8), 2, uniform_int(rng, -2, 3), 0, 0.0, uniform_int(rng, 0, 1) == 1};
        // kMax depends on the n drawn just above, so it replaces the 0 given there. The range up
        // to n + 1 falls on both sides of the n - 1 available candidates, and kMin was drawn
        // independently, so it may exceed kMax.
        c.kMax = uniform_int(rng, 1, c.n + 1);
        std::vector<double> points(static_cast<std::size_t>(c.n) * 2);
        for (auto &p : points) p = quorvex::test::special_real(rng);
        neighbours_of(rng, c, points);
    });
    for (const std::int32_t kMax : {0, -1, kIntMin}) {
        for (const std::int32_t kMin : {-1, 0, 2, kIntMin}) {
            SCOPED_TRACE(testing::Message() << "kMax " << kMax << " kMin " << kMin);
            // A new generator with the same seed for each pair, so all the limits are tried on the
            // same points.
            Rng rng(1300);
            neighbours_of(rng, NeighbourCall{4, 2, kMin, kMax, 0.0, false}, quorvex::test::points_in(rng, 4, 2));
        }
    }
    for (const std::int32_t n : kEmptyCounts) {
        Rng rng(1400);
        neighbours_of(rng, NeighbourCall{n, 2, 1, 3, 0.0, false}, std::vector<double>(1, 0.0));
    }
}

// The clustering exports, the seeded ones with a seed drawn per case
// (extremes included): the seed, like every input, keeps its bytes. The
// condensed one reads the pairs of the matrix's upper triangle, in place.
enum class ClusterExport { clock, seeded, seeded_status, condensed };
// Pairs an export with the name that a failure trace shows for it.
struct ClusterCall {
    const char *name;
    ClusterExport which;
};
constexpr ClusterCall kClusterCalls[] = {{"rand_hclust", ClusterExport::clock},
                                         {"rand_hclust_seeded", ClusterExport::seeded},
                                         {"rand_hclust_seeded_status", ClusterExport::seeded_status},
                                         {"rand_hclust_condensed", ClusterExport::condensed}};

// Gives the four exports one signature, so a single test body serves them all. The clock form
// takes no seed, so that argument goes unused there, and the status written by the other two forms
// is not examined.
void call_cluster(const ClusterCall &call, const double *distances, const std::int32_t *n, const double *missing,
                  std::int32_t *counts, const std::int32_t *seed) {
    std::int32_t status = -1;
    switch (call.which) {
    case ClusterExport::clock:
        rand_hclust(distances, n, missing, counts);
        break;
    case ClusterExport::seeded:
        rand_hclust_seeded(distances, n, missing, counts, seed);
        break;
    case ClusterExport::seeded_status:
        rand_hclust_seeded_status(distances, n, missing, counts, seed, &status);
        break;
    case ClusterExport::condensed: {
        std::vector<double> pairs;
        // For n = 4 the six pairs come from matrix positions 1, 2, 3, 6, 7 and 11. For n <= 1 the
        // loops add nothing, so the matrix is not read and a null pointer is passed below.
        for (std::int32_t a = 0; a < *n; ++a)
            for (std::int32_t b = a + 1; b < *n; ++b)
                pairs.push_back(distances[static_cast<std::size_t>(a) * static_cast<std::size_t>(*n) + b]);
        // This export sees the pairs and not the matrix, so the caller's check of the matrix says
        // nothing about it; the pairs need a check of their own.
        const Snapshot<double> before(pairs);
        rand_hclust_condensed(pairs.empty() ? nullptr : pairs.data(), n, missing, counts, seed, &status);
        EXPECT_TRUE(before.unchanged());
        break;
    }
    }
}

TEST(HostVectors, RandHclust) {
    for (const ClusterCall &call : kClusterCalls) {
        SCOPED_TRACE(call.name);
        for_seeds(1500, 60, [&call](Rng &rng, std::uint64_t) {
            const std::int32_t n = uniform_int(rng, 1, 12);
            const auto nn = static_cast<std::size_t>(n);
            // NaN is tried as the missing marker because it does not compare equal to itself, so a
            // routine cannot recognise it with == alone.
            const double missing = uniform_int(rng, 0, 1) ? -1.0 : std::numeric_limits<double>::quiet_NaN();
            auto distances = quorvex::test::distance_matrix(rng, nn);
            // About one nonzero distance in six is replaced, half by the missing marker and half
            // by a special value. Zeros are kept, and the two triangles are altered independently,
            // so the matrix need not stay symmetric.
            for (auto &d : distances)
                if (d != 0.0 && uniform_int(rng, 0, 5) == 0)
                    d = uniform_int(rng, 0, 1) ? missing : quorvex::test::special_real(rng);
            // Taken after the replacements above; an earlier snapshot would report the test's own
            // edits as changes.
            const Snapshot<double> before(distances);
            const std::vector<double> missing_in{missing};
            const Snapshot<double> missing_before(missing_in);
            const std::int32_t pick = uniform_int(rng, 0, 3);
            // Half of the cases use an integer extreme and the other half an arbitrary 32-bit
            // seed, negative ones included.
            const std::vector<std::int32_t> seed_in{pick == 0   ? kIntMin
                                                    : pick == 1 ? kIntMax
                                                                : static_cast<std::int32_t>(rng())};
            const Snapshot<std::int32_t> seed_before(seed_in);
            Guarded<std::int32_t> counts(nn, 3);
            call_cluster(call, distances.data(), &n, missing_in.data(), counts.data(), seed_in.data());
            EXPECT_TRUE(before.unchanged() && missing_before.unchanged() && seed_before.unchanged());
            EXPECT_TRUE(counts.guards_intact());
        });
        // The distances hold one element, which the condensed form does not read either, as it
        // builds no pairs for these counts.
        for (const std::int32_t n : kEmptyCounts) {
            const std::vector<double> distances(1, 1.0);
            const double missing = -1.0;
            const std::int32_t seed = 5;
            Guarded<std::int32_t> counts(kSpare, kSpareFill);
            const auto untouched = counts.values();
            call_cluster(call, distances.data(), &n, &missing, counts.data(), &seed);
            EXPECT_TRUE(counts.guards_intact());
            EXPECT_TRUE(counts.payload_equals(untouched)) << "n " << n;
        }
    }
}

}  // namespace
