// The clustering core against the plain transcription on many random inputs:
// the same draws from the same seed, and, through the probe, the same choice
// of pair in every pass with the candidates and their weights compared pass
// by pass.
#include "cluster/hclust.h"
#include "cluster/hclust_cases.h"
#include "cluster/hclust_oracle.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quorvex::cluster {
namespace {

using namespace cases;

void expect_same_as_oracle(const Input &in, std::uint32_t seed) {
    const Outcome fast = run_core(in.d, in.n, in.missing, seed);
    const Outcome plain = run_oracle(in.d, in.n, in.missing, seed);
    ASSERT_EQ(fast.merges, plain.merges) << "n " << in.n;
    EXPECT_EQ(fast.counts, plain.counts);
    EXPECT_EQ(weighted_sum(fast.counts), in.n);
}

TEST(RandHclustOracle, SmallInputsMergeAsThePlainProcedure) {
    test::for_seeds(1000, 1500, [](Rng &rng, std::uint64_t seed) {
        const Input in = random_input(rng, test::uniform_int(rng, 1, 20));
        expect_same_as_oracle(in, static_cast<std::uint32_t>(seed * 2654435761u));
    });
}

TEST(RandHclustOracle, MediumInputsMergeAsThePlainProcedure) {
    test::for_seeds(5000, 40, [](Rng &rng, std::uint64_t seed) {
        const Input in = random_input(rng, test::uniform_int(rng, 21, 90));
        expect_same_as_oracle(in, static_cast<std::uint32_t>(seed));
    });
}

// Beyond 256 points the first passes have more than 32768 candidates, so the
// candidate number takes two draws.
TEST(RandHclustOracle, InputsWithMoreCandidatesThanOneDrawReaches) {
    test::for_seeds(7000, 3, [](Rng &rng, std::uint64_t seed) {
        Input in = random_input(rng, test::uniform_int(rng, 257, 300));
        expect_same_as_oracle(in, static_cast<std::uint32_t>(seed));
    });
}

// Picks a pass's pair, mostly with probability proportional to its weight
// (the path a real run takes), sometimes uniformly (paths a run takes
// rarely), and keeps every offer it was made. Without weights it keeps the
// pairs only and picks uniformly.
class Chooser {
public:
    Chooser(std::uint64_t seed, bool weights) : rng_(seed), weights_(weights) {}

    std::size_t operator()(std::vector<Candidate> offer) {
        if (!weights_)
            for (Candidate &c : offer) c.weight = -1;
        offers.push_back(offer);
        if (offer.empty()) return 0;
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
};

// The core and the transcription, each steered by a chooser with the same
// seed: equal offers pass by pass (pairs and, with weights, their weights)
// mean equal choices, so equal merges and histograms.
void expect_same_choices_as_oracle(const Input &in, std::uint64_t seed, bool weights) {
    Chooser fast_chooser(seed, weights), plain_chooser(seed, weights);
    std::vector<std::int32_t> fast_counts(static_cast<std::size_t>(in.n), 0), plain_counts = fast_counts;
    std::vector<Merge> fast_merges;
    Probe probe;
    probe.merges = &fast_merges;
    probe.choose = [&](const std::vector<Candidate> &offer) { return fast_chooser(offer); };
    ASSERT_TRUE(rand_hclust(in.d.data(), in.n, in.missing, fast_counts.data(), 1, probe));
    MergeList plain_merges;
    oracle::rand_hclust(
        in.d.data(), in.n, in.missing, plain_counts.data(), 1, &plain_merges,
        [&](const std::vector<Candidate> &offer) { return plain_chooser(offer); }, -1, weights);
    const std::size_t passes = std::min(fast_chooser.offers.size(), plain_chooser.offers.size());
    for (std::size_t p = 0; p < passes; ++p)
        ASSERT_EQ(fast_chooser.offers[p], plain_chooser.offers[p]) << "pass " << p << ", n " << in.n;
    ASSERT_EQ(fast_chooser.offers.size(), plain_chooser.offers.size());
    MergeList fast;
    for (const Merge &m : fast_merges) fast.emplace_back(m.into, m.from);
    ASSERT_EQ(fast, plain_merges);
    EXPECT_EQ(fast_counts, plain_counts);
    EXPECT_EQ(weighted_sum(fast_counts), in.n);
}

TEST(RandHclustChoices, SmallInputsOfferTheSamePairsAndWeights) {
    test::for_seeds(20000, 2000, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 1, 12)), seed, true);
    });
}

TEST(RandHclustChoices, MediumInputsOfferTheSamePairsAndWeights) {
    test::for_seeds(21000, 30, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 20, 36)), seed, true);
    });
}

// Larger inputs, pairs only: counting weights in the transcription is slow.
TEST(RandHclustChoices, LargerInputsOfferTheSamePairs) {
    test::for_seeds(22000, 40, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 40, 160)), seed, false);
    });
}

// Ties among scores, exact and not, integer sums, and a zero mean with the
// best score +inf: weights 32767 for the infinite scores, 0 for the others.
TEST(RandHclustChoices, TiedAndInfiniteScoresOfferTheSameWeights) {
    struct Case {
        const char *name;
        std::int32_t n;
        double value;
    };
    for (const Case c : {Case{"all 0.1", 14, 0.1}, Case{"all 3", 14, 3.0}, Case{"all 1/3", 9, 1.0 / 3.0}}) {
        SCOPED_TRACE(c.name);
        Input in{c.n, -1.0, filled(c.n, c.value)};
        expect_same_choices_as_oracle(in, 5, true);
        set_both(in.d, c.n, 2, 5, 0.0);
        expect_same_choices_as_oracle(in, 6, true);
    }
}

}  // namespace
}  // namespace quorvex::cluster
