/*
 * Pins the index-carrying quicksort to one exact arrangement, not merely to ascending keys,
 * because the order it gives tied keys shows in the companions. Fixed cases state the outcome of
 * whole sorts and of single partitions, and random cases compare with the plain scheme in the
 * oracle header. Keys are mostly compared as bit patterns and companions as integers, on guarded
 * buffers where a stray write must be caught. A last run puts a long descending range on a thread
 * with a small stack to bound the recursion depth.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "cluster/neighbours/quick_sort.h"
#include "cluster/quick_sort_oracle.h"
#include "quorvex.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

namespace {

using quorvex::test::Guarded;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Keys compared by their bytes, so that NaN positions and the sign of zero count.
std::vector<std::uint64_t> bits(const std::vector<double> &keys) {
    std::vector<std::uint64_t> b(keys.size());
    // Floating comparison would not do here: NaN differs from itself and -0.0 equals 0.0, so a
    // misplaced NaN would fail even when expected and a swapped zero would pass.
    for (std::size_t i = 0; i < keys.size(); ++i) std::memcpy(&b[i], &keys[i], sizeof(double));
    return b;
}

template <class T>
Guarded<T> guarded_copy(const std::vector<T> &values) {
    Guarded<T> out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out.set(i, values[i]);
    return out;
}

struct SortCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char *name;
    std::vector<double> keys;
    std::vector<std::int32_t> companions;
    std::vector<double> sorted_keys;
    std::vector<std::int32_t> sorted_companions;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of its raw contents.
void PrintTo(const SortCase &c, std::ostream *os) { *os << c.name; }

class QuickSortCases : public ::testing::TestWithParam<SortCase> {};

// Equal keys are swapped too, so the sort is not stable: three equal keys first exchange positions
// 0 and 2, giving companions 2, 1, 0, then the left pair is exchanged, giving 1, 2, 0.
TEST_P(QuickSortCases, ArrangementOfKeysAndCompanions) {
    const SortCase &c = GetParam();
    Guarded<double> keys = guarded_copy(c.keys);
    Guarded<std::int32_t> companions = guarded_copy(c.companions);
    // Both bounds are inclusive. The empty case therefore passes 0 and -1, a range that must touch
    // nothing.
    quickSort(keys.data(), companions.data(), 0, static_cast<std::int32_t>(c.keys.size()) - 1);
    EXPECT_EQ(bits(keys.values()), bits(c.sorted_keys));
    EXPECT_EQ(companions.values(), c.sorted_companions);
    EXPECT_TRUE(keys.guards_intact());
    EXPECT_TRUE(companions.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, QuickSortCases,
    ::testing::Values(SortCase{"three", {3, 1, 2}, {0, 1, 2}, {1, 2, 3}, {1, 2, 0}},
                      SortCase{"pairs", {2, 1, 2, 1}, {0, 1, 2, 3}, {1, 1, 2, 2}, {1, 3, 2, 0}},
                      SortCase{"all_equal", {1, 1, 1}, {0, 1, 2}, {1, 1, 1}, {1, 2, 0}},
                      SortCase{"equal_runs", {2, 2, 1, 1, 3}, {0, 1, 2, 3, 4}, {1, 1, 2, 2, 3}, {2, 3, 0, 1, 4}},
                      SortCase{"signed_zeros", {0.0, -0.0}, {0, 1}, {-0.0, 0.0}, {1, 0}},
                      SortCase{"nan_first", {kNaN, 1, 2}, {0, 1, 2}, {1, 2, kNaN}, {1, 2, 0}},
                      SortCase{"nan_middle", {2, kNaN, 1}, {0, 1, 2}, {kNaN, 1, 2}, {1, 2, 0}},
                      SortCase{"one", {5}, {7}, {5}, {7}}, SortCase{"empty", {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<SortCase> &sort_case) { return std::string(sort_case.param.name); });

// The split is the last index of the left part. For 2, 1, 2, 1 the outer keys are exchanged, then
// the scan from the right stops at index 2 on a key equal to the pivot and the scan from the left
// meets it there, so 2 is returned. A NaN is neither above nor below the pivot, so it stops both
// scans, as at index 1 in the second case.
TEST(Partitionner, ReturnsSplitAndLeavesPartition) {
    struct Case {
        std::vector<double> keys, after;
        std::vector<std::int32_t> companions_after;
        std::int32_t split;
    };
    const Case cases[] = {
        {{2, 1, 2, 1}, {1, 1, 2, 2}, {3, 1, 2, 0}, 2},
        {{2, kNaN, 1}, {1, kNaN, 2}, {2, 1, 0}, 1},
        {{4}, {4}, {0}, 0},
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 2}, 0},
    };
    for (const Case &c : cases) {
        std::vector<double> keys = c.keys;
        std::vector<std::int32_t> companions(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) companions[i] = static_cast<std::int32_t>(i);
        EXPECT_EQ(partitionner(keys.data(), companions.data(), 0, static_cast<std::int32_t>(keys.size()) - 1), c.split);
        EXPECT_EQ(bits(keys), bits(c.after));
        EXPECT_EQ(companions, c.companions_after);
    }
}

TEST(QuickSort, RangesOfAtMostOneElementAreLeftAlone) {
    for (const auto &[lo, hi] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 0}}) {
        // Descending keys make any exchange visible.
        std::vector<double> keys = {5, 4, 3, 2, 1};
        std::vector<std::int32_t> companions = {0, 1, 2, 3, 4};
        quickSort(keys.data(), companions.data(), lo, hi);
        EXPECT_EQ(keys, (std::vector<double>{5, 4, 3, 2, 1}));
        EXPECT_EQ(companions, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    }
}

// Random keys with many ties, signed zeros and NaN, sorted over a random
// subrange: the result equals the plain scheme's, and nothing outside the
// subrange moves.
TEST(QuickSort, MatchesPlainSchemeOnRandomSubranges) {
    quorvex::test::for_seeds(100, 400, [](quorvex::test::Rng &rng, std::uint64_t) {
        const int n = quorvex::test::uniform_int(rng, 1, 200);
        const int distinct = quorvex::test::uniform_int(rng, 1, 12);
        std::vector<double> keys(n);
        std::vector<std::int32_t> companions(n);
        for (int i = 0; i < n; ++i) {
            const int v = quorvex::test::uniform_int(rng, 0, distinct);
            // Small values of distinct give long runs of ties; NaN joins in only when distinct
            // exceeds 6, otherwise 1 stays an ordinary key.
            keys[i] = v == 0 ? -0.0 : v == 1 && distinct > 6 ? kNaN : v;
            companions[i] = i;
        }
        const int lo = quorvex::test::uniform_int(rng, 0, n - 1);
        const int hi = quorvex::test::uniform_int(rng, lo, n - 1);
        std::vector<double> expected_keys = keys;
        std::vector<std::int32_t> expected_companions = companions;
        quorvex::oracle::quickSort(expected_keys.data(), expected_companions.data(), lo, hi);

        Guarded<double> k = guarded_copy(keys);
        Guarded<std::int32_t> c = guarded_copy(companions);
        quickSort(k.data(), c.data(), lo, hi);
        ASSERT_EQ(bits(k.values()), bits(expected_keys));
        ASSERT_EQ(c.values(), expected_companions);
        ASSERT_TRUE(k.guards_intact() && c.guards_intact());

        // The prefix sort agrees with the full sort below its limit.
        const int limit = quorvex::test::uniform_int(rng, lo, hi + 1);
        // Starts again from the unsorted input, so the prefix sort has to do the work itself.
        std::vector<double> prefix_keys = keys;
        std::vector<std::int32_t> prefix_companions = companions;
        quorvex::cluster::quick_sort_prefix(prefix_keys.data(), prefix_companions.data(), lo, hi, limit);
        for (int p = 0; p < n; ++p) {
            // Positions from limit to hi are left unspecified by the prefix sort and skipped. With
            // limit equal to lo only the elements outside the range are checked; with hi + 1 the
            // whole array is.
            if (p >= limit && p <= hi) continue;
            ASSERT_EQ(bits({prefix_keys[p]}), bits({expected_keys[p]})) << "position " << p;
            ASSERT_EQ(prefix_companions[p], expected_companions[p]) << "position " << p;
        }
    });
}

// A descending range makes every other partition leave all but one key on
// the left, so recursing into the left part would nest about n / 2 calls
// deep: 15000 frames, more than a 256 KiB stack holds. The run happens on
// a thread with such a stack; the sort nests O(log n) deep and finishes.
constexpr std::int64_t kDescending = 30000;
// Spread over 15000 frames this leaves about 17 bytes for each.
constexpr std::size_t kSmallStack = 256 * 1024;

struct DescendingRun {
    void (*sort)(double *, std::int32_t *, std::int64_t, std::int64_t);
    std::vector<double> keys;
    std::vector<std::int32_t> companions;
};

// Returns void because the fatal assertions inside need it. The vectors keep their elements on the
// heap, so only the sort's own frames use the small stack.
void run_on_small_stack(DescendingRun &run) {
    run.keys.resize(kDescending);
    run.companions.resize(kDescending);
    for (std::int64_t i = 0; i < kDescending; ++i) {
        run.keys[i] = static_cast<double>(kDescending - i);
        run.companions[i] = static_cast<std::int32_t>(i);
    }
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
    pthread_t thread;
    // Captures nothing, so it converts to the plain function pointer that pthread_create takes;
    // the run travels through the void pointer instead.
    const auto body = [](void *arg) -> void * {
        auto *r = static_cast<DescendingRun *>(arg);
        r->sort(r->keys.data(), r->companions.data(), 0, kDescending - 1);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
    // The thread works on the caller's run through its address, so it must have ended before this
    // function returns and the results are read.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
}

TEST(QuickSort, DescendingRangeSortsOnASmallStack) {
    DescendingRun run{&quorvex::cluster::quick_sort, {}, {}};
    run_on_small_stack(run);
    for (std::int64_t i = 0; i < kDescending; ++i) {
        ASSERT_EQ(run.keys[i], static_cast<double>(i + 1));
        // The keys are distinct, so just one arrangement is right: key i + 1 started at index
        // kDescending - 1 - i, for example key 1 at 29999.
        ASSERT_EQ(run.companions[i], kDescending - 1 - i);
    }
}

}  // namespace
