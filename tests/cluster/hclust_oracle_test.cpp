// The clustering core against the plain transcription on many random inputs:
// through the probe, both take the same choice of pair in every pass, and
// the candidates and their weights are compared pass by pass.
#include "cluster/hclust/hclust.h"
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

TEST(RandHclustChoices, SmallInputsOfferTheSamePairsAndWeights) {
    test::for_seeds(1000, 1500, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 1, 20)), seed, true);
    });
    test::for_seeds(20000, 2000, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 1, 12)), seed, true);
    });
}

TEST(RandHclustChoices, MediumInputsOfferTheSamePairsAndWeights) {
    test::for_seeds(21000, 30, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 21, 36)), seed, true);
    });
}

// Larger inputs, pairs only: counting weights in the transcription is slow.
TEST(RandHclustChoices, LargerInputsOfferTheSamePairs) {
    test::for_seeds(5000, 40, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 37, 160)), seed, false);
    });
}

// Beyond 256 points the first passes have more than 32768 candidates.
TEST(RandHclustChoices, InputsWithMoreCandidatesThanOneDrawReaches) {
    test::for_seeds(7000, 3, [](Rng &rng, std::uint64_t seed) {
        expect_same_choices_as_oracle(random_input(rng, test::uniform_int(rng, 257, 300)), seed, false);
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
    // At 60 points the tied sums of 0.1 cost more exact recomputation than
    // rescoring would, and the call goes on with exact sums.
    for (const Case c : {Case{"all 0.1", 14, 0.1}, Case{"all 3", 14, 3.0}, Case{"all 1/3", 9, 1.0 / 3.0},
                         Case{"all 0.1, many", 60, 0.1}}) {
        SCOPED_TRACE(c.name);
        Input in{c.n, -1.0, filled(c.n, c.value)};
        expect_same_choices_as_oracle(in, 5, true);
        set_both(in.d, c.n, 2, 5, 0.0);
        expect_same_choices_as_oracle(in, 6, true);
    }
}

// Tied sums of 0.1 inside a group of points, merged only once the other
// points have merged among themselves: the call leaves incremental sums
// after many merges, and the exact path must take over from there. With
// markers among the other points' distances too, which W holds as the
// smallest value until the call leaves, and as the caller's marker after.
TEST(RandHclustChoices, TiesLateInTheRunOfferTheSamePairs) {
    for (const int markers_in_ten : {0, 1}) {
        SCOPED_TRACE(markers_in_ten);
        test::for_seeds(23000, 6, [&](Rng &rng, std::uint64_t seed) {
            const std::int32_t n = 90, tied = 40;
            Input in{n, 9.0, filled(n, 0.0)};
            for (std::int32_t a = 0; a < n; ++a)
                for (std::int32_t b = a + 1; b < n; ++b) {
                    const bool marker = test::uniform_int(rng, 0, 9) < markers_in_ten;
                    set_both(in.d, n, a, b,
                             a >= n - tied && b >= n - tied ? 0.1
                             : marker                       ? 9.0
                                                            : test::uniform_real(rng, 0.5, 1.0));
                }
            expect_same_choices_as_oracle(in, seed, false, [&](const Candidate &c) { return c.f < n - tied; });
        });
    }
}

}  // namespace
}  // namespace quorvex::cluster
