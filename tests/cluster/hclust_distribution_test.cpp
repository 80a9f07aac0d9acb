// The distribution of the runs over seeds: on small inputs whose final
// histogram depends on the draws, the frequencies over many seeds of the
// seeded export's histograms, and of the core's first merges, match the
// probabilities computed exactly by enumerating every merge sequence; runs
// from neighbouring seeds agree no more often than independent runs.
#include "quorvex.h"

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/hclust.h"
#include "cluster/hclust_exact.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using quorvex::exact::Distribution;
using quorvex::exact::Pair;
using quorvex::exact::Weighting;
using quorvex::test::Rng;
using Counts = std::vector<std::int32_t>;

constexpr double kMissing = -1.0;

struct Input {
    std::string name;
    std::int32_t n;
    std::vector<double> d;
};

// Integer distances 1..9, symmetric, with a random third of them missing.
Input random_missing(std::uint64_t seed, std::int32_t n) {
    Rng rng(seed);
    const auto N = static_cast<std::size_t>(n);
    Input in{"random missing, input seed " + std::to_string(seed), n, std::vector<double>(N * N, 0.0)};
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b)
            in.d[a * N + b] = in.d[b * N + a] =
                quorvex::test::uniform_int(rng, 0, 2) == 0 ? kMissing : quorvex::test::uniform_int(rng, 1, 9);
    return in;
}

// Points in the unit square, distances beyond `reach` missing.
Input plane(std::uint64_t seed, std::int32_t n, double reach) {
    Rng rng(seed);
    const auto N = static_cast<std::size_t>(n);
    std::vector<double> x(N), y(N);
    for (std::size_t i = 0; i < N; ++i) {
        x[i] = quorvex::test::uniform_real(rng, 0.0, 1.0);
        y[i] = quorvex::test::uniform_real(rng, 0.0, 1.0);
    }
    Input in{"plane, input seed " + std::to_string(seed), n, std::vector<double>(N * N, 0.0)};
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = 0; b < N; ++b) {
            const double r = std::hypot(x[a] - x[b], y[a] - y[b]);
            in.d[a * N + b] = r > reach ? kMissing : r;
        }
    return in;
}

std::vector<Input> inputs() { return {random_missing(31, 8), random_missing(44, 7), plane(5, 8, 0.45)}; }

// Upper 1e-5 point of chi-square with `df` degrees of freedom
// (Wilson-Hilferty); the statistics below are deterministic (fixed seeds), so
// the bound is about being far from any plausible value, not about flakiness.
double chi_square_bound(int df) {
    const double z = 4.265, k = static_cast<double>(df);
    const double t = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * t * t * t;
}

// Pearson's statistic of observed counts against probabilities; outcomes
// expected fewer than 5 times are pooled into one cell. Outcomes observed but
// given probability 0 make the statistic infinite.
struct Fit {
    double statistic = 0.0;
    int df = 0;
};

template <class Key>
Fit chi_square(const std::map<Key, double> &probability, const std::map<Key, int> &seen, int runs) {
    Fit r;
    double pooled_expected = 0.0, pooled_seen = 0.0;
    int cells = 0;
    for (const auto &[key, p] : probability) {
        const auto it = seen.find(key);
        const double o = it == seen.end() ? 0.0 : it->second, e = p * runs;
        if (e < 5.0) {
            pooled_expected += e;
            pooled_seen += o;
            continue;
        }
        r.statistic += (o - e) * (o - e) / e;
        ++cells;
    }
    for (const auto &[key, o] : seen)
        if (!probability.count(key) || probability.at(key) == 0.0) r.statistic = INFINITY;
    if (pooled_expected >= 5.0) {
        r.statistic += (pooled_seen - pooled_expected) * (pooled_seen - pooled_expected) / pooled_expected;
        ++cells;
    } else if (pooled_seen > 3.0 * pooled_expected + 10.0) {
        r.statistic = INFINITY;  // far more rare outcomes than they can give
    }
    r.df = cells - 1;
    return r;
}

std::string describe(const Counts &h) {
    std::string s;
    for (const std::int32_t v : h) s += std::to_string(v) + " ";
    return s;
}

TEST(RandHclustDistribution, HistogramFrequenciesOverSeedsMatchTheEnumeration) {
    const int runs = 40000;
    for (const Input &in : inputs()) {
        SCOPED_TRACE(in.name);
        const Distribution exact = quorvex::exact::distribution(in.d, in.n, kMissing);
        ASSERT_GE(exact.histograms.size(), 3u) << "the input leaves too little to the draws";
        std::map<Counts, int> seen;
        for (int s = 0; s < runs; ++s) {
            const std::int32_t seed = s - runs / 2;  // negative seeds too
            Counts counts(static_cast<std::size_t>(in.n), 0);
            const double missing = kMissing;
            rand_hclust_seeded(in.d.data(), &in.n, &missing, counts.data(), &seed);
            seen[counts] += 1;
        }
        const auto fit = chi_square(exact.histograms, seen, runs);
        ASSERT_GE(fit.df, 2);
        EXPECT_LT(fit.statistic, chi_square_bound(fit.df))
            << "df " << fit.df << ", " << exact.sequences << " merge sequences";
        // The bound has power here: the same frequencies fail a weighting that
        // ignores the scores, and one that squares them.
        for (const Weighting wrong : {Weighting::uniform, Weighting::squared_score}) {
            const auto other =
                chi_square(quorvex::exact::distribution(in.d, in.n, kMissing, wrong).histograms, seen, runs);
            EXPECT_GT(other.statistic, chi_square_bound(std::max(other.df, 1)))
                << "a wrong weighting passes too: the input cannot tell";
        }
        if (HasFailure())
            for (const auto &[h, p] : exact.histograms)
                ADD_FAILURE() << describe(h) << ": expected " << p * runs << ", seen " << seen[h];
    }
}

TEST(RandHclustDistribution, FirstMergeFrequenciesThroughTheMergeHook) {
    const int runs = 40000;
    for (const Input &in : inputs()) {
        SCOPED_TRACE(in.name);
        const Distribution exact = quorvex::exact::distribution(in.d, in.n, kMissing);
        std::map<Pair, int> seen;
        for (int s = 0; s < runs; ++s) {
            Counts counts(static_cast<std::size_t>(in.n), 0);
            std::vector<quorvex::cluster::Merge> merges;
            ASSERT_TRUE(quorvex::cluster::rand_hclust(in.d.data(), in.n, kMissing, counts.data(),
                                                      static_cast<std::uint32_t>(s) * 2654435761u, &merges));
            ASSERT_FALSE(merges.empty());
            seen[Pair{merges.front().into, merges.front().from}] += 1;
        }
        const auto fit = chi_square(exact.first_merges, seen, runs);
        ASSERT_GE(fit.df, 2);
        EXPECT_LT(fit.statistic, chi_square_bound(fit.df)) << "df " << fit.df;
        for (const Weighting wrong : {Weighting::uniform, Weighting::squared_score}) {
            const auto other =
                chi_square(quorvex::exact::distribution(in.d, in.n, kMissing, wrong).first_merges, seen, runs);
            EXPECT_GT(other.statistic, chi_square_bound(std::max(other.df, 1)));
        }
    }
}

// Runs from seeds s and s + 1 (and s and s + 2^16) agree about as often as
// two independent runs, the sum of the squared outcome probabilities: a
// generator that did not mix its state would make them agree far more often.
TEST(RandHclustDistribution, NeighbouringSeedsGiveIndependentRuns) {
    const Input in = random_missing(31, 8);
    const Distribution exact = quorvex::exact::distribution(in.d, in.n, kMissing);
    double agree = 0.0;
    for (const auto &[h, p] : exact.histograms) agree += p * p;
    const auto run = [&](std::int32_t seed) {
        Counts counts(static_cast<std::size_t>(in.n), 0);
        const double missing = kMissing;
        rand_hclust_seeded(in.d.data(), &in.n, &missing, counts.data(), &seed);
        return counts;
    };
    const int pairs = 20000;
    for (const std::int32_t offset : {1, 1 << 16}) {
        SCOPED_TRACE(offset);
        int same = 0;
        for (int k = 0; k < pairs; ++k) {
            const std::int32_t s = 2 * k * (offset == 1 ? 1 : 3) - pairs;
            same += run(s) == run(s + offset);
        }
        const double sigma = std::sqrt(agree * (1.0 - agree) / pairs);
        EXPECT_LT(std::abs(same / static_cast<double>(pairs) - agree), 5.0 * sigma)
            << same << " of " << pairs << " pairs agree, independent runs would " << agree * pairs;
    }
}

// The same at the generator: the draws of seeds s and s + 1 are uncorrelated,
// draw by draw, over the first draws of a call.
TEST(RandHclustDistribution, NeighbouringSeedsGiveUncorrelatedDraws) {
    const int seeds = 100000, draws = 8;
    for (int i = 0; i < draws; ++i) {
        SCOPED_TRACE(i);
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int s = 0; s < seeds; ++s) {
            const std::uint32_t seed = static_cast<std::uint32_t>(s) * 2u + 0x80000000u;
            quorvex::cluster::DrawGenerator a(seed), b(seed + 1);
            double x = 0, y = 0;
            for (int k = 0; k <= i; ++k) {
                x = a.next();
                y = b.next();
            }
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        const double cov = sxy / seeds - (sx / seeds) * (sy / seeds);
        const double r =
            cov / std::sqrt((sxx / seeds - (sx / seeds) * (sx / seeds)) * (syy / seeds - (sy / seeds) * (sy / seeds)));
        EXPECT_LT(std::abs(r), 5.0 / std::sqrt(static_cast<double>(seeds)));
    }
}

}  // namespace
