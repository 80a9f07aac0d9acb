// The clustering cases whose outcome does not depend on the draws, the draws
// themselves, and small runs against the plain transcription.
#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/hclust.h"
#include "cluster/hclust/score_groups.h"
#include "cluster/hclust/huge_pages.h"
#include "cluster/hclust_cases.h"
#include "cluster/hclust_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace quorvex::cluster {
namespace {

using namespace cases;

// Pearson's statistic of the counts `seen` against expected shares in
// proportion to `weights`.
double chi_square(const std::vector<double> &seen, const std::vector<double> &weights) {
    const double runs = std::accumulate(seen.begin(), seen.end(), 0.0);
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double chi2 = 0;
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const double expected = runs * weights[k] / total;
        chi2 += (seen[k] - expected) * (seen[k] - expected) / expected;
    }
    return chi2;
}

// Cases whose histogram is the same for every seed.
struct FixedCase {
    const char *name;
    std::int32_t n;
    std::vector<double> d;
    double missing;
    std::vector<std::int32_t> counts;
};

std::vector<FixedCase> fixed_cases() {
    std::vector<FixedCase> cases;
    cases.push_back({"one point", 1, {0.0}, -1.0, {1}});
    cases.push_back({"all positive", 6, filled(6, 1.0), -1.0, {0, 0, 0, 0, 0, 1}});
    {
        std::vector<double> d(36);
        for (std::size_t i = 0; i < 36; ++i) d[i] = 0.5 + static_cast<double>((i * 7) % 11);
        cases.push_back({"all positive, asymmetric", 6, d, -1.0, {0, 0, 0, 0, 0, 1}});
    }
    cases.push_back({"two points, infinite distance", 2, filled(2, kInf), -1.0, {2, 0}});
    cases.push_back({"every distance missing", 5, filled(5, -1.0), -1.0, {5, 0, 0, 0, 0}});
    {
        std::vector<double> d = filled(4, 1.0);
        for (std::int32_t a : {0, 1})
            for (std::int32_t b : {2, 3}) set_both(d, 4, a, b, 99.0);
        cases.push_back({"two groups separated by missing", 4, d, 99.0, {0, 2, 0, 0}});
    }
    cases.push_back({"NaN marker marks no pair", 5, filled(5, 2.0), kNaN, {0, 0, 0, 0, 1}});
    cases.push_back({"NaN marker does not match NaN distances", 4, filled(4, kNaN), kNaN, {4, 0, 0, 0}});
    cases.push_back({"negative means never merge", 4, filled(4, -1.0), 99.0, {4, 0, 0, 0}});
    {
        std::vector<double> d = filled(4, 1.0);
        for (std::int32_t a : {0, 1})
            for (std::int32_t b : {2, 3}) set_both(d, 4, a, b, -5.0);
        cases.push_back({"groups with negative distances between them", 4, d, 99.0, {0, 2, 0, 0}});
    }
    {
        std::vector<double> d = filled(3, 1.0);
        set_both(d, 3, 0, 1, 0.0);
        cases.push_back({"zero mean distance", 3, d, 99.0, {0, 0, 1}});
    }
    cases.push_back({"no points", 0, {}, 0.0, {}});
    // Integers whose sums may pass 2^52 are not added exactly: the sums
    // carry bounds as for any other reals.
    cases.push_back({"integer distances whose sums pass 2^52", 6, filled(6, 0x1p50), -1.0, {0, 0, 0, 0, 0, 1}});
    // Beyond 2^900 a sum could overflow: no incremental sums.
    cases.push_back({"distances beyond 2^900", 5, filled(5, 1e280), -1.0, {0, 0, 0, 0, 1}});
    {
        // Point 0 never merges: its pairs' means stay negative, and its row
        // holds no candidate while the others merge.
        std::vector<double> d = filled(4, 1.0);
        for (std::int32_t b : {1, 2, 3}) set_both(d, 4, 0, b, -1.0);
        cases.push_back({"a point at negative distance from every other", 4, d, 99.0, {1, 0, 1, 0}});
    }
    {
        // 75 groups for 16 clusters: the merges change the slots of row g
        // one by one rather than as a row.
        std::vector<double> d = filled(16, 1.0);
        for (std::int32_t a = 0; a < 16; ++a)
            for (std::int32_t b = a + 1; b < 16; ++b)
                set_both(d, 16, a, b, std::ldexp(1.0, ((a + b) * 37 + a * b * 11) % 120));
        cases.push_back(
            {"distances over 120 binary exponents", 16, d, -1.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
    }
    return cases;
}

TEST(RandHclustFixed, HistogramDoesNotDependOnTheDraws) {
    for (const FixedCase &c : fixed_cases()) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed : {0u, 1u, 77u, 4000000000u}) {
            const Outcome r = run_core(c.d, c.n, c.missing, seed);
            EXPECT_EQ(r.counts, c.counts) << "seed " << seed;
        }
    }
}

TEST(RandHclustFixed, FixedCasesOfferWhatThePlainProcedureOffers) {
    for (const FixedCase &c : fixed_cases()) {
        SCOPED_TRACE(c.name);
        for (std::uint64_t seed : {0u, 1u, 77u}) expect_same_choices_as_oracle({c.n, c.missing, c.d}, seed, true);
    }
}

// With a zero distance the best score is +inf and only infinite scores pass:
// whatever the seed, the zero-distance pair merges first.
TEST(RandHclustFixed, InfiniteBestMergesOnlyInfiniteScores) {
    std::vector<double> d = filled(3, 1.0);
    set_both(d, 3, 0, 1, 0.0);
    for (std::uint32_t s = 0; s < 200; ++s)
        EXPECT_EQ(run_core(d, 3, 99.0, s).merges.front(), (std::pair<std::int32_t, std::int32_t>{0, 1}));
}

// The weight of a score is the count of y in 0..32767 whose threshold
// (y * best) / 32767.0 it reaches. Under best = +inf, y = 0 gives a NaN
// threshold that nothing reaches (so +inf weighs 32767, finite scores 0); a
// score equal to a threshold reaches it; products that overflow give +inf
// thresholds.
TEST(RandHclustDraw, WeightCountsTheThresholdsAScoreReaches) {
    struct Case {
        double score, best;
        std::int32_t weight;
    };
    const double big = std::numeric_limits<double>::max();
    for (const Case c : {Case{kInf, kInf, 32767}, Case{1.0, kInf, 0}, Case{1.0, 1.0, 32768}, Case{0.5, 1.0, 16384},
                         Case{1.0 / 32767.0, 1.0, 2}, Case{std::nextafter(1.0 / 32767.0, 0.0), 1.0, 1},
                         Case{4.9e-324, 1.0, 1}, Case{big, big, 2}, Case{big / 2, big, 2},
                         // just below the threshold of y = 14484, which the quotient guesses
                         Case{0x1.ad4e5761dd1b7p+1, 0x1.e59b73c1b505ep+2, 14484},
                         Case{3.0, 7.0, oracle::acceptance_weight(3.0, 7.0)}}) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(acceptance_weight(c.score, c.best), c.weight);
        EXPECT_EQ(oracle::acceptance_weight(c.score, c.best), c.weight);
    }
    test::for_seeds(31000, 300, [](Rng &rng, std::uint64_t) {
        const double best = std::ldexp(test::uniform_real(rng, 1.0, 2.0), test::uniform_int(rng, -1070, 1020));
        const double score = test::uniform_int(rng, 0, 3) == 0 ? best : best * test::uniform_real(rng, 0.0, 1.0);
        if (!(score > 0.0)) return;
        ASSERT_EQ(acceptance_weight(score, best), oracle::acceptance_weight(score, best)) << score << " " << best;
    });
}

// 257 points, all distances 1 except a zero between the last two: their pair
// is the 32896th candidate of the first pass, the only one with the infinite
// best score, and must be reachable.
TEST(RandHclustFixed, InfiniteScoreBeyondTheFirst32768CandidatesIsReached) {
    const std::int32_t n = 257;
    std::vector<double> d = filled(n, 1.0);
    set_both(d, n, 255, 256, 0.0);
    for (std::uint32_t seed : {1u, 2u}) {
        const Outcome r = run_core(d, n, -1.0, seed);
        ASSERT_FALSE(r.merges.empty());
        EXPECT_EQ(r.merges.front(), (std::pair<std::int32_t, std::int32_t>{255, 256}));
        EXPECT_EQ(r.counts[n - 1], 1);
    }
}

// The transcription replaying a run's merges, each one looked up among the
// pass's candidates: the histogram the merges give, or an empty one when a
// merge was no candidate of its pass.
std::vector<std::int32_t> replayed(const Input &in, const MergeList &merges) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(in.n), 0);
    std::size_t pass = 0;
    bool legal = true;
    oracle::rand_hclust(
        in.d.data(), in.n, in.missing, counts.data(), 1, nullptr,
        [&](const std::vector<Candidate> &offer) -> std::size_t {
            for (std::size_t k = 0; pass < merges.size() && k < offer.size(); ++k)
                if (offer[k].e == merges[pass].first && offer[k].f == merges[pass].second) {
                    ++pass;
                    return k;
                }
            legal = false;
            return 0;
        },
        static_cast<std::int64_t>(merges.size()), false);
    if (!legal || pass != merges.size()) return {};
    return counts;
}

// Two calls with one seed merge alike, and what each does is a run of the
// transcription: every merge a candidate of its pass, the histogram the one
// those merges give.
TEST(RandHclustFixed, SameSeedSameMerges) {
    test::for_seeds(9000, 5, [](Rng &rng, std::uint64_t seed) {
        const Input in = random_input(rng, 30);
        const auto s = static_cast<std::uint32_t>(seed);
        const Outcome first = run_core(in.d, in.n, in.missing, s), second = run_core(in.d, in.n, in.missing, s);
        EXPECT_EQ(first.merges, second.merges);
        for (const Outcome *run : {&first, &second}) EXPECT_EQ(replayed(in, run->merges), run->counts);
    });
}

// Real draws, the self-check before every pass. Signed distances that nearly
// cancel give sums whose ranges are wide next to their values, so that tries
// make sums exact and then reject their pairs; the rows must learn the exact
// scores, as the best score is read off them.
TEST(RandHclustDraw, DrawnRunsKeepTheirStructuresExact) {
    test::for_seeds(9100, 300, [](Rng &rng, std::uint64_t seed) {
        const std::int32_t n = test::uniform_int(rng, 2, 40);
        Input in{n, 7.0, {}};
        if (seed % 2 == 0) {
            in = random_input(rng, n);
        } else {
            const double big = seed % 4 == 1 ? 0.1 : 1e5;
            in.d = filled(n, 0.0);
            for (std::int32_t a = 0; a < n; ++a)
                for (std::int32_t b = a + 1; b < n; ++b)
                    set_both(in.d, n, a, b,
                             (test::uniform_int(rng, 0, 1) ? big : -big) + test::uniform_real(rng, 0.0, 1e-12) * big);
        }
        std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
        std::int64_t faults = 0;
        Probe probe;
        probe.faults = &faults;
        ASSERT_TRUE(rand_hclust(in.d.data(), n, in.missing, counts.data(), static_cast<std::uint32_t>(seed), probe));
        EXPECT_EQ(faults, 0) << "n " << n;
        EXPECT_EQ(weighted_sum(counts), n);
    });
}

// Equal distances that are not integers tie every score while no sum is
// exact: a pass makes sum after sum exact, until that costs more than
// rescoring the merged cluster would, and the call leaves incremental sums
// for exact ones, moving the storage to its other layout in place (markers
// back to the caller's value). Small enough for the sanitizer and valgrind
// stages; real draws with the self-check before every pass, and the pairs
// offered pass by pass against the transcription.
TEST(RandHclustDraw, TiedSumsLeaveIncrementalSumsAndStayExact) {
    struct Case {
        const char *name;
        std::int32_t n;
        double value;
        bool markers;  // about one couple in eleven holds the marker
    };
    for (const Case c : {Case{"all 0.1", 19, 0.1, false}, Case{"all 1/3", 20, 1.0 / 3.0, false},
                         Case{"all 0.1, markers", 24, 0.1, true}}) {
        SCOPED_TRACE(c.name);
        Input in{c.n, 9.0, filled(c.n, c.value)};
        for (std::int32_t a = 0; a < c.n; ++a)
            for (std::int32_t b = a + 1; b < c.n; ++b)
                if (c.markers && (a + b) * 7 % 11 == 0) set_both(in.d, c.n, a, b, 9.0);
        for (std::uint32_t seed : {0u, 1u, 2u}) {
            SCOPED_TRACE(seed);
            std::vector<std::int32_t> counts(static_cast<std::size_t>(c.n), 0);
            std::int64_t faults = 0;
            bool left = false;
            Probe probe;
            probe.faults = &faults;
            probe.left_incremental = &left;
            ASSERT_TRUE(rand_hclust(in.d.data(), c.n, in.missing, counts.data(), seed, probe));
            EXPECT_TRUE(left);
            EXPECT_EQ(faults, 0);
            EXPECT_EQ(weighted_sum(counts), c.n);
            left = false;
            expect_same_choices_as_oracle(in, seed, false, {}, &left);
            EXPECT_TRUE(left);
        }
    }
}

// Runs steered to paths that random inputs seldom take, against the
// transcription: a partner of more than 32 points after a merge (whose sum's
// bound is not tabulated), with and without markers.
TEST(RandHclustChoices, SteeredRunsOfferTheSamePairs) {
    struct Case {
        const char *name;
        std::int32_t n;
        std::int32_t first;  // the points below it merge among themselves first
        int markers_in_ten;
    };
    for (const Case c :
         {Case{"a partner of 34 points", 40, 34, 0}, Case{"a partner of 34 points, markers", 40, 34, 1}}) {
        SCOPED_TRACE(c.name);
        Rng rng(4100);
        Input in{c.n, 9.0, filled(c.n, 0.0)};
        for (std::int32_t a = 0; a < c.n; ++a)
            for (std::int32_t b = a + 1; b < c.n; ++b) {
                const bool marker = b >= c.first && test::uniform_int(rng, 0, 9) < c.markers_in_ten;
                set_both(in.d, c.n, a, b, marker ? 9.0 : test::uniform_real(rng, 0.5, 1.0));
            }
        expect_same_choices_as_oracle(in, 3, false, [&](const Candidate &k) { return k.f < c.first; });
    }
}

// Three points with distances 1, 2 and 4: scores 1, 1/2, 1/4 and best 1. A
// try picks each candidate equally often and accepts it for
// floor(32767 * S / best) + 1 of the 32768 values of y, so the first merge is
// (0,1), (0,2), (1,2) with odds 32768 : 16384 : 8192.
TEST(RandHclustDraw, FirstMergeFrequenciesFollowTheAcceptanceWeights) {
    std::vector<double> d = filled(3, 0.0);
    set_both(d, 3, 0, 1, 1.0);
    set_both(d, 3, 0, 2, 2.0);
    set_both(d, 3, 1, 2, 4.0);
    const std::vector<double> weight = {32768.0, 16384.0, 8192.0};
    const int runs = 30000;
    // The core's direct draw, and the transcription's loop of tries.
    for (const bool core : {true, false}) {
        SCOPED_TRACE(core ? "core" : "transcription");
        std::vector<double> seen(3, 0.0);
        for (int s = 0; s < runs; ++s) {
            const auto seed = static_cast<std::uint32_t>(s);
            const Outcome r = core ? run_core(d, 3, -1.0, seed) : run_oracle(d, 3, -1.0, seed);
            ASSERT_FALSE(r.merges.empty());
            const auto [g, f] = r.merges.front();
            seen[g == 0 ? f - 1 : 2] += 1;
        }
        const double chi2 = chi_square(seen, weight);
        // 13.8 is the 99.9% point of chi-square with 2 degrees of freedom;
        // a draw that skipped the acceptance test (1:1:1) lands in the
        // thousands.
        EXPECT_LT(chi2, 13.8) << seen[0] << " " << seen[1] << " " << seen[2];
    }
}

// Arrays of a megabyte or more start on a huge page; a count whose size
// does not fit a size_t gives no array rather than a short one.
TEST(LargeScratch, LargeArraysStartOnAHugePageAndOversizedOnesAreRefused) {
    const auto small = try_large_scratch<double>(1000);
    const auto large = try_large_scratch<double>(3 * 131072 + 5);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.get()) % kHugePage, 0u);
    large[3 * 131072 + 4] = 1.0;  // the last element is there
    EXPECT_FALSE(try_large_scratch<double>(std::numeric_limits<std::size_t>::max() / 4));
    EXPECT_FALSE(try_large_scratch<std::uint16_t>(std::numeric_limits<std::size_t>::max() - 1));
}

// A value's group is its binary exponent; values that are no candidate
// (zeros, negatives, NaN) have none, and +inf has its own.
TEST(ScoreGroups, GroupOfAValueIsItsBinaryExponent) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::pair<double, ScoreGroups::Group> cases[] = {
        {0.0, ScoreGroups::kNone},
        {-0.0, ScoreGroups::kNone},
        {-1.0, ScoreGroups::kNone},
        {kNaN, ScoreGroups::kNone},
        {-kInf, ScoreGroups::kNone},
        {kInf, ScoreGroups::kInfinite},
        {1.0, 1075},
        {1.9999999999999998, 1075},
        {0.75, 1074},
        {2.0, 1076},
        {std::numeric_limits<double>::max(), 2098},
        {std::numeric_limits<double>::min(), 53},
        {std::numeric_limits<double>::denorm_min(), 1},
        {0x1p-1023, 52},
    };
    for (const auto &[v, group] : cases) EXPECT_EQ(ScoreGroups::group_of(v), group) << v;
}

// The singletons' groups are read off the distances' bits: every binary
// exponent, with the mantissas at and next to the ends of the binade, where
// the inverse's rounding could cross into the next group; both signs, the
// zeros, infinities and NaNs included.
TEST(ScoreGroups, GroupOfAnInverseFollowsTheBitsOfWhatIsInverted) {
    std::mt19937_64 rng(11);
    constexpr std::uint64_t kLast = (std::uint64_t{1} << 52) - 1;
    for (std::uint64_t field = 0; field <= 4095; ++field)
        for (const std::uint64_t mantissa : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, kLast / 2,
                                             kLast / 2 + 1, kLast - 1, kLast, rng() & kLast}) {
            const double t = std::bit_cast<double>(field << 52 | mantissa);
            ASSERT_EQ(ScoreGroups::group_of_inverse(t), ScoreGroups::group_of(1.0 / t)) << t;
        }
    for (const double t : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max()})
        EXPECT_EQ(ScoreGroups::group_of_inverse(t), ScoreGroups::group_of(1.0 / t)) << t;
}

TEST(RandHclustDraw, GeneratorCoversExactly0To32767) {
    DrawGenerator gen(5);
    std::int32_t lo = 32767, hi = 0;
    for (int i = 0; i < 1000000; ++i) {
        const std::int32_t v = gen.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

// The transcription's candidate number is drawn as often for every
// candidate, the last ones included: x mod count alone would favour the
// first 32768 mod count.
TEST(RandHclustDraw, CandidateNumberIsUniformOverManyCandidates) {
    for (std::int64_t count : {std::int64_t{20000}, std::int64_t{32767}, std::int64_t{32769}, std::int64_t{100000},
                               std::int64_t{1073741823}}) {
        SCOPED_TRACE(count);
        DrawGenerator gen(9);
        const int draws = 200000, bins = 10;
        std::vector<double> seen(bins, 0.0);
        for (int i = 0; i < draws; ++i) {
            const std::int64_t k = oracle::candidate_number(gen, count);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, count);
            seen[static_cast<std::size_t>(k * bins / count)] += 1;
        }
        EXPECT_LT(chi_square(seen, std::vector<double>(bins, 1.0)), 27.9);  // 99.9% point, 9 degrees of freedom
    }
}

// Sums of weights pass 32 bits: the draw below such a bound is uniform, its
// top values included.
TEST(RandHclustDraw, DrawBelowAWideBoundIsUniform) {
    for (const std::uint64_t bound : {std::uint64_t{1000003}, std::uint64_t{32769}, (std::uint64_t{1} << 30) + 7,
                                      (std::uint64_t{1} << 45) * 3 + 1, std::uint64_t{1} << 60}) {
        SCOPED_TRACE(bound);
        DrawGenerator gen(13);
        const int draws = 100000, bins = 10;
        std::vector<double> seen(bins, 0.0);
        for (int i = 0; i < draws; ++i) {
            const std::uint64_t u = draw_below(gen, bound);
            ASSERT_LT(u, bound);
            seen[static_cast<std::size_t>(static_cast<double>(u) / static_cast<double>(bound) * bins)] += 1;
        }
        EXPECT_LT(chi_square(seen, std::vector<double>(bins, 1.0)), 27.9);  // 99.9% point, 9 degrees of freedom
    }
}

// 200 points give 19900 candidates in the first pass, so that x mod c
// would take the first 32768 - 19900 = 12868 twice as often as the rest. The
// first merge of many runs must follow the weights: uniform on equal
// distances, 2 : 1 between distances 1 and 2 (weights 32768 and 16384).
// Ten rank bins, the first five inside the favoured ranks.
TEST(RandHclustDraw, FirstMergeFollowsTheWeightsOverManyCandidates) {
    const std::int32_t n = 200;
    const std::int64_t c = n * (n - 1) / 2, favoured = 32768 - c;
    const auto bin_of = [&](std::int64_t k) -> int {
        return k < favoured ? static_cast<int>(k * 5 / favoured)
                            : 5 + static_cast<int>((k - favoured) * 5 / (c - favoured));
    };
    for (const bool two_distances : {false, true}) {
        SCOPED_TRACE(two_distances ? "distances 1 and 2" : "equal distances");
        std::vector<double> d = filled(n, 1.0);
        std::vector<double> expected(10, 0.0);
        std::vector<std::int64_t> rank(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), -1);
        std::int64_t k = 0;
        for (std::int32_t e = 0; e < n; ++e)
            for (std::int32_t f = e + 1; f < n; ++f, ++k) {
                const bool far = two_distances && ((e * 7919 + f * 104729) % 3 == 0);
                if (far) set_both(d, n, e, f, 2.0);
                const double w = far ? 16384.0 : 32768.0;
                expected[static_cast<std::size_t>(bin_of(k))] += w;
                rank[static_cast<std::size_t>(e) * static_cast<std::size_t>(n) + static_cast<std::size_t>(f)] = k;
            }
        const int runs = 6000;
        std::vector<double> seen(10, 0.0);
        for (int s = 0; s < runs; ++s) {
            std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
            std::vector<Merge> merges;
            Probe probe;
            probe.merges = &merges;
            probe.merge_limit = 1;
            ASSERT_TRUE(
                rand_hclust(d.data(), n, -1.0, counts.data(), static_cast<std::uint32_t>(s) * 2654435761u, probe));
            ASSERT_EQ(merges.size(), 1u);
            const std::int64_t r = rank[static_cast<std::size_t>(merges[0].into) * static_cast<std::size_t>(n) +
                                        static_cast<std::size_t>(merges[0].from)];
            ASSERT_GE(r, 0);
            seen[static_cast<std::size_t>(bin_of(r))] += 1;
        }
        // 99.9% point of chi-square with 9 degrees of freedom; x mod c lands
        // near 500.
        EXPECT_LT(chi_square(seen, expected), 27.9);
    }
}

}  // namespace
}  // namespace quorvex::cluster
