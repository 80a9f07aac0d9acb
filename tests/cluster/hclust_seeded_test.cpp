// The seeded export: its seed names one run (any int32 value, bit for bit
// the core's seed), rand_hclust is the same call with the calendar second,
// and the outcomes that do not depend on the draws hold for every seed.
#include "cluster/hclust_entry_points.h"
#include "quorvex.h"

#include "cluster/hclust/hclust.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

using quorvex::test::Guarded;
using quorvex::test::Rng;
using quorvex::test::Snapshot;
using Counts = std::vector<std::int32_t>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
const std::int32_t kSeeds[] = {0, 1, -1, 2, 77, -77, 123456789, kIntMax, kIntMin};

// n points in the unit square; distances beyond `reach` are missing (-1), so
// that the final histogram depends on the draws and takes many values.
std::vector<double> plane(std::uint64_t seed, std::int32_t n, double reach) {
    Rng rng(seed);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = quorvex::test::uniform_real(rng, 0.0, 1.0);
        y[i] = quorvex::test::uniform_real(rng, 0.0, 1.0);
    }
    std::vector<double> d(x.size() * x.size());
    for (std::size_t a = 0; a < x.size(); ++a)
        for (std::size_t b = 0; b < x.size(); ++b) {
            const double r = std::hypot(x[a] - x[b], y[a] - y[b]);
            d[a * x.size() + b] = r > reach ? -1.0 : r;
        }
    return d;
}

Counts seeded(const std::vector<double> &d, std::int32_t n, double missing, std::int32_t seed) {
    Counts counts(static_cast<std::size_t>(n), 0);
    rand_hclust_seeded(d.data(), &n, &missing, counts.data(), &seed);
    return counts;
}

TEST(RandHclustSeeded, SameSeedSameBytesAndInputsUntouched) {
    const std::int32_t n = 40;
    const std::vector<double> d = plane(1, n, 0.3);
    const Snapshot<double> before(d);
    for (const std::int32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const std::int32_t seed_in = seed, n_in = n;
        const double missing = -1.0;
        Guarded<std::int32_t> a(static_cast<std::size_t>(n), 0), b(static_cast<std::size_t>(n), 0);
        rand_hclust_seeded(d.data(), &n_in, &missing, a.data(), &seed_in);
        rand_hclust_seeded(d.data(), &n_in, &missing, b.data(), &seed_in);
        EXPECT_EQ(a.bytes(), b.bytes());
        EXPECT_TRUE(a.guards_intact() && b.guards_intact());
        EXPECT_TRUE(before.unchanged());
        EXPECT_EQ(seed_in, seed);
        EXPECT_EQ(n_in, n);
    }
}

// The seed reaches the core bit for bit: a negative seed is the core's
// 2^32 + seed, and runs differ with the seed.
TEST(RandHclustSeeded, SeedIsTheCoresSeedBitForBit) {
    const std::int32_t n = 40;
    const std::vector<double> d = plane(2, n, 0.3);
    std::set<Counts> outcomes;
    for (std::int32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        Counts core(static_cast<std::size_t>(n), 0);
        ASSERT_TRUE(quorvex::cluster::rand_hclust(d.data(), n, -1.0, core.data(), static_cast<std::uint32_t>(seed)));
        const Counts edge = seeded(d, n, -1.0, seed);
        EXPECT_EQ(edge, core);
        outcomes.insert(edge);
    }
    EXPECT_GT(outcomes.size(), 4u) << "the seed hardly changes the run";
}

// rand_hclust is the seeded call with the low 32 bits of the calendar second
// as its seed. Retried until one call falls inside one second, bracketed by
// time() before and after.
TEST(RandHclustSeeded, ClockCallIsTheSeededCallWithTheSecond) {
    const std::int32_t n = 40;
    const std::vector<double> d = plane(3, n, 0.3);
    const double missing = -1.0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        Counts clock(static_cast<std::size_t>(n), 0);
        const std::time_t start = std::time(nullptr);
        rand_hclust(d.data(), &n, &missing, clock.data());
        if (std::time(nullptr) != start) continue;
        const auto second = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(start)));
        EXPECT_EQ(clock, seeded(d, n, missing, second));
        // The match names the second: nearby seconds give other runs.
        int others = 0;
        for (std::int32_t k = 1; k <= 5; ++k)
            others += (clock != seeded(d, n, missing, second - k)) + (clock != seeded(d, n, missing, second + k));
        EXPECT_GT(others, 0);
        return;
    }
    GTEST_SKIP() << "no call fell inside one second";
}

// Outcomes fixed by the input alone, through the export, for every seed.
struct FixedCase {
    const char *name;
    std::int32_t n;
    std::vector<double> d;
    double missing;
    Counts counts;
};

std::vector<double> filled(std::int32_t n, double off_diagonal) {
    const auto N = static_cast<std::size_t>(n);
    std::vector<double> d(N * N, off_diagonal);
    for (std::size_t i = 0; i < N; ++i) d[i * (N + 1)] = 0.0;
    return d;
}

std::vector<double> two_groups(double between) {
    std::vector<double> d = filled(4, 1.0);
    for (std::size_t a : {0, 1})
        for (std::size_t b : {2, 3}) d[a * 4 + b] = d[b * 4 + a] = between;
    return d;
}

TEST(RandHclustSeeded, OutcomesThatDoNotDependOnTheDraws) {
    std::vector<double> zero_mean = filled(3, 1.0);
    zero_mean[1] = zero_mean[3] = 0.0;
    const std::vector<FixedCase> cases = {
        {"one point", 1, {0.0}, -1.0, {1}},
        {"all positive", 6, filled(6, 1.5), -1.0, {0, 0, 0, 0, 0, 1}},
        {"two points, infinite distance", 2, filled(2, kInf), -1.0, {2, 0}},
        {"every distance missing", 5, filled(5, -1.0), -1.0, {5, 0, 0, 0, 0}},
        {"two groups separated by missing", 4, two_groups(99.0), 99.0, {0, 2, 0, 0}},
        {"NaN marker marks no pair", 5, filled(5, 2.0), kNaN, {0, 0, 0, 0, 1}},
        {"negative means never merge", 4, filled(4, -1.0), 99.0, {4, 0, 0, 0}},
        {"zero mean distance", 3, zero_mean, 99.0, {0, 0, 1}},
    };
    for (const FixedCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::int32_t seed : kSeeds)
            EXPECT_EQ(seeded(c.d, c.n, c.missing, seed), c.counts) << "seed " << seed;
    }
}

// Threads that share one read-only input, as the hosts' parallel repeats
// do, each with counts of its own, get the runs they get alone, through
// every seeded entry point.
TEST(RandHclustEntryPoints, ThreadsSharingOneInputGetTheLoneRuns) {
    const std::int32_t n = 50, runs = 8;
    const std::vector<double> d = plane(4, n, 0.3);
    for (const quorvex::cluster::entry_points::EntryPoint &entry : quorvex::cluster::entry_points::kEntryPoints) {
        if (!entry.seeded) continue;
        SCOPED_TRACE(entry.name);
        const auto run = [&](std::int32_t s) {
            Counts counts(static_cast<std::size_t>(n), 0);
            entry.call(d, n, -1.0, counts.data(), s * 1000 - 3);
            return counts;
        };
        std::vector<Counts> alone, together(static_cast<std::size_t>(runs));
        for (std::int32_t s = 0; s < runs; ++s) alone.push_back(run(s));
        std::vector<std::thread> threads;
        for (std::int32_t s = 0; s < runs; ++s)
            threads.emplace_back([&, s] { together[static_cast<std::size_t>(s)] = run(s); });
        for (std::thread &t : threads) t.join();
        EXPECT_EQ(together, alone);
    }
}

}  // namespace
