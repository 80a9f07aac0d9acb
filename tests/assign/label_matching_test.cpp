/*
 * Checks the matching of two labelings of the same items, and the pair counting it rests on.
 * Labels run from 1 to k, while the result is zero-based: entry i holds the partner of label i +
 * 1, less one. Most tests go through opt_assign, which calls the pointer-based entry point and
 * checks its memory behaviour along the way. Expected answers come from known permutations,
 * hand-made tables or a search over every permutation.
 */
#include "quorvex.h"

#include "assign/label_matching.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using quorvex::test::Guarded;
using quorvex::test::Snapshot;

// The item count is taken from a alone, so b must be at least as long. Each call also expects the
// guards around match to be intact and both inputs to be unchanged.
std::vector<std::int32_t> opt_assign(const std::vector<std::int32_t> &a, const std::vector<std::int32_t> &b,
                                     std::int32_t k, std::int32_t maximise) {
    const Snapshot<std::int32_t> sa(a), sb(b);
    const std::int32_t len = static_cast<std::int32_t>(a.size());
    // -7 lies outside 0..k-1, so an entry left unwritten cannot pass for a real partner.
    Guarded<std::int32_t> match(static_cast<std::size_t>(k), -7);
    getOptAssign(a.data(), b.data(), &k, &len, &maximise, match.data());
    EXPECT_TRUE(match.guards_intact());
    EXPECT_TRUE(sa.unchanged() && sb.unchanged());
    return match.values();
}

std::vector<std::int32_t> identity(std::int32_t k) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(k));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(GetOptAssign, IdenticalLabelingsMatchEachLabelWithItself) {
    const std::vector<std::int32_t> a{1, 2, 3, 3, 2, 1, 4, 4, 4};
    // The pair table is diagonal with counts 2, 2, 2 and 3, so the identity agrees on all 9 items
    // and any other matching on fewer.
    EXPECT_EQ(opt_assign(a, a, 4, 1), identity(4));
}

TEST(GetOptAssign, PermutedLabelingGivesThePermutationZeroBased) {
    using namespace quorvex::test;
    for_seeds(31, 200, [](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 1, 25);
        // One extra entry lets labels index pi directly. The shuffle starts after index 0, which
        // keeps 0 out of the labels.
        std::vector<std::int32_t> pi(static_cast<std::size_t>(k) + 1);
        std::iota(pi.begin(), pi.end(), 0);
        std::shuffle(pi.begin() + 1, pi.end(), rng);
        std::vector<std::int32_t> a, b;
        // A label that did not occur would leave an empty row in the table. Two such labels could
        // swap partners at no cost, and the expected answer would not be unique.
        for (int label = 1; label <= k; ++label) a.push_back(label);  // every label occurs
        for (int extra = uniform_int(rng, 0, 100); extra > 0; --extra) a.push_back(uniform_int(rng, 1, k));
        std::shuffle(a.begin(), a.end(), rng);
        for (std::int32_t label : a) b.push_back(pi[label]);
        std::vector<std::int32_t> want(static_cast<std::size_t>(k));
        // Turns a one-based label into a zero-based result: pi[1] = 3 gives want[0] = 2.
        for (int i = 0; i < k; ++i) want[i] = pi[i + 1] - 1;
        ASSERT_EQ(opt_assign(a, b, k, 1), want);
    });
}

TEST(GetOptAssign, LabelsOutsideOneToKCountNowhere) {
    // Just the first four pairs have both labels in 1..2. Each later pair has at least one label
    // outside, such as (3, 1) or (2, 0), so the counts must equal those of a0 and b0.
    const std::vector<std::int32_t> a{1, 2, 2, 1, 0, -1, 3, 2, INT32_MIN, INT32_MAX, 1};
    const std::vector<std::int32_t> b{2, 1, 1, 2, 1, 1, 1, 0, 1, 1, INT32_MIN};
    const std::vector<std::int32_t> a0{1, 2, 2, 1};
    const std::vector<std::int32_t> b0{2, 1, 1, 2};
    for (std::int32_t maximise : {0, 1}) {
        EXPECT_EQ(opt_assign(a, b, 2, maximise), opt_assign(a0, b0, 2, maximise));
    }
    // The table is {0, 2}, {2, 0}: maximising takes the two cells of 2, minimising the two zeros.
    EXPECT_EQ(opt_assign(a, b, 2, 1), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(opt_assign(a, b, 2, 0), (std::vector<std::int32_t>{0, 1}));
}

TEST(GetOptAssign, SmallAndEmptyCases) {
    EXPECT_EQ(opt_assign({1, 1, 1}, {1, 1, 1}, 1, 1), (std::vector<std::int32_t>{0}));
    // Neither pair, (1, 3) nor (5, 1), lies fully inside 1..1, so the table is a single zero and
    // label 1 still gets its one possible partner.
    EXPECT_EQ(opt_assign({1, 5}, {3, 1}, 1, 0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(opt_assign({}, {}, 5, 1), identity(5));  // all-zero table
    EXPECT_EQ(opt_assign({1, 2}, {2, 1}, 0, 1), std::vector<std::int32_t>{});

    // k = 0 writes nothing, not even at match[0].
    const std::int32_t k = 0, len = 2, maximise = 1;
    const std::int32_t a[] = {1, 2}, b[] = {1, 2};
    std::int32_t match[1] = {-7};
    getOptAssign(a, b, &k, &len, &maximise, match);
    EXPECT_EQ(match[0], -7);
}

// One pass over the items gives the table of the cell-by-cell definition.
TEST(CountPairs, EqualsCellByCellCount) {
    using namespace quorvex::test;
    for_seeds(600, 100, [](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 1, 12);
        const int len = uniform_int(rng, 0, 300);
        std::vector<std::int32_t> a(len), b(len);
        // Drawing from -1 to k + 1 puts labels outside the range on both sides, so the skipping of
        // such pairs is tested as well.
        for (auto &x : a) x = uniform_int(rng, -1, k + 1);
        for (auto &x : b) x = uniform_int(rng, -1, k + 1);
        std::vector<std::int32_t> table(static_cast<std::size_t>(k * k), 0);
        quorvex::assign::count_pairs(a.data(), b.data(), k, len, table.data());
        for (int i = 1; i <= k; ++i)
            for (int j = 1; j <= k; ++j) {
                std::int32_t n = 0;
                for (int p = 0; p < len; ++p) n += (a[p] == i && b[p] == j);
                // The table is row-major with a's label as the row: for k = 3 the pair (2, 3) is
                // counted at 1 * 3 + 2 = 5.
                ASSERT_EQ(table[(i - 1) * k + (j - 1)], n);
            }
    });
}

// With maximise the matching agrees on the most items: against all
// permutations for small k.
TEST(GetOptAssign, MaximisesAgreement) {
    using namespace quorvex::test;
    for_seeds(700, 100, [](Rng &rng, std::uint64_t) {
        const int k = uniform_int(rng, 1, 6);
        const int len = uniform_int(rng, 0, 60);
        std::vector<std::int32_t> a(len), b(len);
        for (auto &x : a) x = uniform_int(rng, 1, k);
        for (auto &x : b) x = uniform_int(rng, 1, k);
        // Counts the items whose a label maps to their b label under m. Totals are compared rather
        // than matchings, since several matchings may tie.
        auto agreement = [&](const std::vector<std::int32_t> &m) {
            int n = 0;
            for (int p = 0; p < len; ++p) n += (m[a[p] - 1] == b[p] - 1);
            return n;
        };
        // next_permutation visits every order only when it starts from the sorted one, which the
        // identity is.
        auto perm = identity(k);
        int best = 0, worst = len;
        do {
            best = std::max(best, agreement(perm));
            worst = std::min(worst, agreement(perm));
        } while (std::next_permutation(perm.begin(), perm.end()));
        ASSERT_EQ(agreement(opt_assign(a, b, k, 1)), best);
        // Any nonzero flag is meant to maximise here, unlike the solver's mode, where 2 minimises.
        // Passing the flag straight through as the mode would break this check.
        ASSERT_EQ(agreement(opt_assign(a, b, k, 7)), best);
        ASSERT_EQ(agreement(opt_assign(a, b, k, 0)), worst);
    });
}

}  // namespace
