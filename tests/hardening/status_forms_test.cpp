// The status forms of the dense routines: the outputs of the routine each
// mirrors, bit for bit, on seeded random inputs; a status for every count
// the routine cannot take, written before anything is read or allocated.
// Also: a size whose bytes pass PTRDIFF_MAX is an out-of-memory, not a
// throw inside a noexcept function.
#include "quorvex.h"

#include "graph/random_graphs.h"
#include "scratch.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using quorvex::test::Entries;
using quorvex::test::for_seeds;
using quorvex::test::Guarded;
using quorvex::test::Rng;
using quorvex::test::uniform_int;

constexpr std::int32_t kUnwritten = -1;

template <class T>
bool same_bits(const std::vector<T> &a, const std::vector<T> &b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

TEST(StatusForms, ComponentsEqualGetConnexBitForBit) {
    for_seeds(8100, 200, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = quorvex::test::random_size(rng);
        const std::vector<double> m = quorvex::test::random_matrix(rng, n, Entries::Components);
        for (const std::int32_t symmetric : {0, 1, 5}) {
            std::vector<std::int32_t> plain(static_cast<std::size_t>(n), -3), checked(plain);
            std::int32_t status = kUnwritten;
            getConnex(m.data(), &n, &symmetric, plain.data());
            getConnexStatus(m.data(), &n, &symmetric, checked.data(), &status);
            ASSERT_EQ(status, QUORVEX_STATUS_OK);
            ASSERT_EQ(checked, plain) << "symmetric " << symmetric;
        }
    });
}

TEST(StatusForms, ShortestPathsEqualDijkstraBitForBit) {
    for_seeds(8200, 120, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = std::max(1, quorvex::test::random_size(rng));
        const std::vector<double> m = quorvex::test::random_matrix(rng, n, Entries::Lengths);
        for (int trial = 0; trial < 3; ++trial) {
            const std::int32_t source = uniform_int(rng, 1, n);
            std::vector<double> plain(3 * static_cast<std::size_t>(n), -3.0), checked(plain);
            std::int32_t status = kUnwritten;
            dijkstra(m.data(), &n, &source, plain.data());
            dijkstraStatus(m.data(), &n, &source, checked.data(), &status);
            ASSERT_EQ(status, QUORVEX_STATUS_OK);
            ASSERT_TRUE(same_bits(checked, plain)) << "source " << source;
        }
    });
}

TEST(StatusForms, LabelMatchingEqualsGetOptAssign) {
    for_seeds(8300, 200, [](Rng &rng, std::uint64_t) {
        const std::int32_t k = uniform_int(rng, 0, 30), len = uniform_int(rng, 0, 400);
        std::vector<std::int32_t> a(static_cast<std::size_t>(len)), b(a);
        // Some labels fall outside 1..k and count nowhere.
        for (auto &v : a) v = uniform_int(rng, -1, k + 1);
        for (auto &v : b) v = uniform_int(rng, 0, k);
        for (const std::int32_t maximise : {0, 1}) {
            std::vector<std::int32_t> plain(static_cast<std::size_t>(k), -3), checked(plain);
            std::int32_t status = kUnwritten;
            getOptAssign(a.data(), b.data(), &k, &len, &maximise, plain.data());
            getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, checked.data(), &status);
            ASSERT_EQ(status, QUORVEX_STATUS_OK);
            ASSERT_EQ(checked, plain) << "maximise " << maximise;
        }
    });
}

// Counts refused before any vector is read: the inputs are null, and the
// one output cell (with its guards) stays as it was.
TEST(StatusForms, CountsTheRoutinesCannotTakeAreRefused) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char *routine;
        std::int32_t n, other;  // other: the source, or len
        std::int32_t want;
    };
    const Case cases[] = {
        {"getConnexStatus", -1, 0, QUORVEX_STATUS_NEGATIVE_N},
        {"getConnexStatus", 46341, 0, QUORVEX_STATUS_TOO_LARGE},
        {"getConnexStatus", kMax, 0, QUORVEX_STATUS_TOO_LARGE},
        {"getConnexStatus", 0, 0, QUORVEX_STATUS_OK},
        {"dijkstraStatus", -5, 1, QUORVEX_STATUS_NEGATIVE_N},
        {"dijkstraStatus", 46341, 1, QUORVEX_STATUS_TOO_LARGE},
        {"dijkstraStatus", 0, 1, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
        {"dijkstraStatus", 0, 0, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE},
        {"getOptAssignStatus", -1, 0, QUORVEX_STATUS_NEGATIVE_N},
        {"getOptAssignStatus", 3, -1, QUORVEX_STATUS_NEGATIVE_N},
        {"getOptAssignStatus", 46341, 0, QUORVEX_STATUS_TOO_LARGE},
        {"getOptAssignStatus", kMax, 0, QUORVEX_STATUS_TOO_LARGE},
        {"getOptAssignStatus", 0, 0, QUORVEX_STATUS_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.routine << " n " << c.n << " other " << c.other);
        Guarded<std::int32_t> labels(1, -7);
        Guarded<double> paths(1, -7.0);
        std::int32_t status = kUnwritten;
        const std::int32_t flag = 1;
        const std::string routine = c.routine;
        if (routine == "getConnexStatus") getConnexStatus(nullptr, &c.n, &flag, labels.data(), &status);
        if (routine == "dijkstraStatus") dijkstraStatus(nullptr, &c.n, &c.other, paths.data(), &status);
        if (routine == "getOptAssignStatus")
            getOptAssignStatus(nullptr, nullptr, &c.n, &c.other, &flag, labels.data(), &status);
        EXPECT_EQ(status, c.want);
        EXPECT_EQ(labels.values(), std::vector<std::int32_t>{-7});
        EXPECT_EQ(paths.values(), std::vector<double>{-7.0});
        EXPECT_TRUE(labels.guards_intact() && paths.guards_intact());
    }
    // A source outside 1..n of a real graph.
    const std::vector<double> m = {0, 1, 1, 0};
    const std::int32_t n = 2;
    for (const std::int32_t source : {0, 3, -1}) {
        Guarded<double> paths(6, -7.0);
        std::int32_t status = kUnwritten;
        dijkstraStatus(m.data(), &n, &source, paths.data(), &status);
        EXPECT_EQ(status, QUORVEX_STATUS_SOURCE_OUT_OF_RANGE);
        EXPECT_EQ(paths.values(), std::vector<double>(6, -7.0));
    }
}

// k = 2^31 - 1 asks getOptAssign for a table of about 1.8e19 bytes, more
// than PTRDIFF_MAX: the request is refused as out of memory and the call
// returns with nothing written (new[] would throw std::bad_array_new_length
// out of a noexcept function and end the process).
TEST(PastPtrdiffMax, GetOptAssignAtTheLargestKWritesNothing) {
    const std::int32_t k = std::numeric_limits<std::int32_t>::max(), len = 1, maximise = 1;
    const std::int32_t a = 1, b = 1;
    Guarded<std::int32_t> match(1, -7);
    getOptAssign(&a, &b, &k, &len, &maximise, match.data());
    EXPECT_EQ(match.values(), std::vector<std::int32_t>{-7});
    EXPECT_TRUE(match.guards_intact());
}

TEST(PastPtrdiffMax, ScratchRefusesCountsPastTheLargestObject) {
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
    constexpr std::size_t kLargest = static_cast<std::size_t>(PTRDIFF_MAX);
    EXPECT_EQ(quorvex::try_scratch<std::int32_t>(kAll), nullptr);
    EXPECT_EQ(quorvex::try_scratch<std::int32_t>(kLargest / 4 + 1), nullptr);
    EXPECT_EQ(quorvex::try_scratch_for_overwrite<double>(kLargest / 8 + 1), nullptr);
    EXPECT_EQ(quorvex::try_scratch<unsigned char>(kAll), nullptr);
    EXPECT_TRUE(quorvex::fits_one_object<std::int32_t>(kLargest / 4));
    EXPECT_FALSE(quorvex::fits_one_object<std::int32_t>(kLargest / 4 + 1));
}

}  // namespace
