// Inputs and runners shared by the clustering tests: the core and the plain
// transcription on the same matrix, and random matrices of the kinds that
// take different paths.
#pragma once

#include "cluster/hclust.h"
#include "cluster/hclust_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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
// infinities and NaN under a NaN marker, and frequent markers; some
// symmetric, some not.
struct Input {
    std::int32_t n;
    double missing;
    std::vector<double> d;
};

inline Input random_input(Rng &rng, std::int32_t n) {
    const int kind = test::uniform_int(rng, 0, 5);
    const bool symmetric = test::uniform_int(rng, 0, 1) == 1;
    Input in{n, 7.0, std::vector<double>(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0)};
    auto draw = [&]() -> double {
        const int pick = test::uniform_int(rng, 0, 99);
        switch (kind) {
        case 0: return test::uniform_real(rng, 0.1, 10.0);
        case 1: return pick < 10 ? 7.0 : static_cast<double>(test::uniform_int(rng, 1, 3));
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
        default: return pick < 35 ? 7.0 : test::uniform_real(rng, 0.5, 1.5);
        }
    };
    const std::size_t N = static_cast<std::size_t>(n);
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = 0; b < N; ++b) {
            if (a == b) in.d[a * N + b] = test::uniform_int(rng, 0, 3) == 0 ? draw() : 0.0;
            else if (!symmetric || a < b) in.d[a * N + b] = draw();
            else in.d[a * N + b] = in.d[b * N + a];
        }
    return in;
}

}  // namespace quorvex::cluster::cases
