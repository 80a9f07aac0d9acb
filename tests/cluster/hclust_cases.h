// Inputs and runners shared by the clustering tests: the core and the plain
// transcription on the same matrix, and random matrices of the kinds that
// take different paths.
#pragma once

#include "cluster/hclust/hclust.h"
#include "cluster/hclust_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace quorvex::cluster::cases {

using test::Rng;
using MergeList = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Outcome {
    std::vector<std::int32_t> counts;
    MergeList merges;
};

inline Outcome run_core(const std::vector<double> &d, std::int32_t n, double missing, std::uint32_t seed) {
    Outcome r{std::vector<std::int32_t>(static_cast<std::size_t>(std::max(n, 0)), 0), {}};
    std::vector<Merge> merges;
    EXPECT_TRUE(rand_hclust(d.data(), n, missing, r.counts.data(), seed, &merges));
    for (const Merge &m : merges) r.merges.emplace_back(m.into, m.from);
    return r;
}

inline Outcome run_oracle(const std::vector<double> &d, std::int32_t n, double missing, std::uint32_t seed) {
    Outcome r{std::vector<std::int32_t>(static_cast<std::size_t>(std::max(n, 0)), 0), {}};
    oracle::rand_hclust(d.data(), n, missing, r.counts.data(), seed, &r.merges);
    return r;
}

inline std::int64_t weighted_sum(const std::vector<std::int32_t> &counts) {
    std::int64_t total = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) total += static_cast<std::int64_t>(s + 1) * counts[s];
    return total;
}

inline std::vector<double> filled(std::int32_t n, double off_diagonal) {
    std::vector<double> d(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), off_diagonal);
    for (std::int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i) * static_cast<std::size_t>(n + 1)] = 0.0;
    return d;
}

inline void set_both(std::vector<double> &d, std::int32_t n, std::int32_t a, std::int32_t b, double v) {
    d[static_cast<std::size_t>(a) * static_cast<std::size_t>(n) + static_cast<std::size_t>(b)] = v;
    d[static_cast<std::size_t>(b) * static_cast<std::size_t>(n) + static_cast<std::size_t>(a)] = v;
}

// Random inputs of the kinds that take different paths: plain positive,
// ties, zeros and negatives, signed zeros and values whose mean underflows,
// infinities and NaN under a NaN marker, frequent markers, and magnitudes
// far apart or cancelling far below their own (score groups hundreds of
// binary exponents apart, from the start or only after merges), and
// magnitudes over every second binary exponent of 2^-260 .. 2^260, so that
// the slots' group codes outgrow a byte, at the start or when merges open
// the odd exponents between; some symmetric, some not.
struct Input {
    std::int32_t n;
    double missing;
    std::vector<double> d;
};

inline Input random_input(Rng &rng, std::int32_t n) {
    const int kind = test::uniform_int(rng, 0, 7);
    const bool symmetric = test::uniform_int(rng, 0, 1) == 1;
    Input in{n, 7.0, std::vector<double>(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0)};
    auto draw = [&]() -> double {
        const int pick = test::uniform_int(rng, 0, 99);
        switch (kind) {
        case 0:
            return test::uniform_real(rng, 0.1, 10.0);
        case 1:
            return pick < 10 ? 7.0 : static_cast<double>(test::uniform_int(rng, 1, 3));
        case 2: {
            static constexpr double v[] = {-2.0, -1.0, 0.0, 0.5, 1.0, 3.0, 7.0};
            return v[test::uniform_int(rng, 0, 6)];
        }
        case 3: {
            static constexpr double v[] = {0.0, -0.0, 1e-310, -1e-310, 1.0, 4.9e-324};
            return v[test::uniform_int(rng, 0, 5)];
        }
        case 4:
            in.missing = kNaN;
            if (pick < 5) return kNaN;
            if (pick < 10) return kInf;
            if (pick < 12) return -kInf;
            return test::uniform_real(rng, 0.0, 2.0);
        case 5:
            return pick < 35 ? 7.0 : test::uniform_real(rng, 0.5, 1.5);
        case 6: {
            static constexpr double v[] = {1.0, 0x1p-120, -0x1p-120 + 0x1p-172, 3.0, 1e200};
            return v[test::uniform_int(rng, 0, pick < 5 ? 4 : 3)];
        }
        default:
            return std::ldexp(test::uniform_real(rng, 1.0, 2.0), 2 * test::uniform_int(rng, -130, 130));
        }
    };
    const std::size_t N = static_cast<std::size_t>(n);
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = 0; b < N; ++b) {
            if (a == b)
                in.d[a * N + b] = test::uniform_int(rng, 0, 3) == 0 ? draw() : 0.0;
            else if (!symmetric || a < b)
                in.d[a * N + b] = draw();
            else
                in.d[a * N + b] = in.d[b * N + a];
        }
    return in;
}

// Picks a pass's pair, mostly with probability proportional to its weight
// (the path a real run takes), sometimes uniformly (paths a run takes
// rarely), and keeps every offer it was made. Without weights it keeps the
// pairs only and picks uniformly.
class Chooser {
public:
    using Prefer = std::function<bool(const Candidate &)>;

    Chooser(std::uint64_t seed, bool weights, Prefer prefer = {})
        : rng_(seed), weights_(weights), prefer_(std::move(prefer)) {}

    std::size_t operator()(std::vector<Candidate> offer) {
        if (!weights_)
            for (Candidate &c : offer) c.weight = -1;
        offers.push_back(offer);
        if (offer.empty()) return 0;
        if (prefer_)
            for (std::size_t k = 0; k < offer.size(); ++k)
                if (prefer_(offer[k])) return k;
        std::int64_t total = 0;
        for (const Candidate &c : offer) total += c.weight > 0 ? c.weight : 0;
        if (total == 0 || std::uniform_int_distribution<int>(0, 3)(rng_) == 0)
            return std::uniform_int_distribution<std::size_t>(0, offer.size() - 1)(rng_);
        std::int64_t r = std::uniform_int_distribution<std::int64_t>(0, total - 1)(rng_);
        for (std::size_t k = 0;; ++k) {
            r -= offer[k].weight > 0 ? offer[k].weight : 0;
            if (r < 0) return k;
        }
    }

    std::vector<std::vector<Candidate>> offers;

private:
    std::mt19937_64 rng_;
    bool weights_;
    Prefer prefer_;  // when set, the first offer it likes is taken
};

// The pairs a < b of the n x n matrix d, by rows: its condensed form.
inline std::vector<double> condensed_of(const std::vector<double> &d, std::int32_t n) {
    std::vector<double> c;
    const auto N = static_cast<std::size_t>(std::max(n, 0));
    c.reserve(N * (N - (N > 0)) / 2);
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b) c.push_back(d[a * N + b]);
    return c;
}

// Whether d equals its transpose bit for bit off the diagonal, so that its
// condensed form names the same matrix.
inline bool bit_symmetric(const std::vector<double> &d, std::int32_t n) {
    const auto N = static_cast<std::size_t>(std::max(n, 0));
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b)
            if (std::bit_cast<std::uint64_t>(d[a * N + b]) != std::bit_cast<std::uint64_t>(d[b * N + a])) return false;
    return true;
}

// d with its lower triangle mirrored from its upper one and its diagonal
// left: the square matrix whose condensed form is condensed_of(d).
inline std::vector<double> symmetrised(std::vector<double> d, std::int32_t n) {
    const auto N = static_cast<std::size_t>(std::max(n, 0));
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b) d[b * N + a] = d[a * N + b];
    return d;
}

// What the core offered and did in one run steered by a chooser.
struct SteeredRun {
    std::vector<std::vector<Candidate>> offers;
    MergeList merges;
    std::vector<std::int32_t> counts;
};

inline SteeredRun run_core_steered(const Distances &distances, double missing, std::uint64_t seed, bool weights,
                                   const Chooser::Prefer &prefer, bool *left_incremental) {
    Chooser chooser(seed, weights, prefer);
    SteeredRun r{{}, {}, std::vector<std::int32_t>(static_cast<std::size_t>(distances.n()), 0)};
    std::vector<Merge> merges;
    Probe probe;
    probe.merges = &merges;
    probe.choose = [&](const std::vector<Candidate> &offer) { return chooser(offer); };
    std::int64_t faults = 0;
    probe.faults = &faults;
    probe.left_incremental = left_incremental;
    EXPECT_TRUE(rand_hclust(distances, missing, r.counts.data(), 1, probe));
    EXPECT_EQ(faults, 0) << "n " << distances.n() << (distances.is_condensed() ? ", condensed" : ", square");
    for (const Merge &m : merges) r.merges.emplace_back(m.into, m.from);
    r.offers = std::move(chooser.offers);
    return r;
}

// The core and the transcription, each steered by a chooser with the same
// seed: equal offers pass by pass (pairs and, with weights, their weights)
// mean equal choices, so equal merges and histograms. The core checks its
// structures before every pass; *left_incremental, when given, tells whether
// it left incremental sums. A symmetric input is also run from its condensed
// form, which must offer and do the same.
inline void expect_same_choices_as_oracle(const Input &in, std::uint64_t seed, bool weights,
                                          const Chooser::Prefer &prefer = {}, bool *left_incremental = nullptr) {
    Chooser plain_chooser(seed, weights, prefer);
    std::vector<std::int32_t> plain_counts(static_cast<std::size_t>(in.n), 0);
    MergeList plain_merges;
    oracle::rand_hclust(
        in.d.data(), in.n, in.missing, plain_counts.data(), 1, &plain_merges,
        [&](const std::vector<Candidate> &offer) { return plain_chooser(offer); }, -1, weights);
    const std::vector<double> condensed = condensed_of(in.d, in.n);
    std::vector<Distances> forms{Distances::square(in.d.data(), in.n)};
    if (bit_symmetric(in.d, in.n)) forms.push_back(Distances::condensed(condensed.data(), in.n));
    for (const Distances &form : forms) {
        SCOPED_TRACE(form.is_condensed() ? "condensed" : "square");
        const SteeredRun fast = run_core_steered(form, in.missing, seed, weights, prefer, left_incremental);
        const std::size_t passes = std::min(fast.offers.size(), plain_chooser.offers.size());
        for (std::size_t p = 0; p < passes; ++p)
            ASSERT_EQ(fast.offers[p], plain_chooser.offers[p]) << "pass " << p << ", n " << in.n;
        ASSERT_EQ(fast.offers.size(), plain_chooser.offers.size());
        ASSERT_EQ(fast.merges, plain_merges);
        EXPECT_EQ(fast.counts, plain_counts);
        EXPECT_EQ(weighted_sum(fast.counts), in.n);
    }
}

}  // namespace quorvex::cluster::cases
