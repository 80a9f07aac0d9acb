// Behaviours of the component labelling routines through their C edges.
#include "quorvex.h"
#include "random_graphs.h"
#include "support/host_vectors.h"
#include "weak_connex_assym_oracle.h"
#include "weak_connex_sym_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using quorvex::test::Guarded;
using quorvex::test::Snapshot;
using Labels = std::vector<std::int32_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Method { Sweep, Propagation, HostSweep, HostPropagation };
const Method kAllMethods[] = {Method::Sweep, Method::Propagation, Method::HostSweep, Method::HostPropagation};

bool is_sweep(Method m) { return m == Method::Sweep || m == Method::HostSweep; }

const char *name_of(Method m) {
    switch (m) {
    case Method::Sweep:
        return "weakConnexSym";
    case Method::Propagation:
        return "weakConnexAssym";
    case Method::HostSweep:
        return "getConnex(symmetric=1)";
    default:
        return "getConnex(symmetric=0)";
    }
}

// Runs one method on a host-style vector framed by guard bytes and checks
// that the input keeps its bytes and nothing outside the labels is written.
Labels run(Method method, const std::vector<double> &adjacency, std::int32_t n, std::int32_t fill = -9) {
    SCOPED_TRACE(name_of(method));
    Snapshot<double> input(adjacency);
    Guarded<std::int32_t> labels(n > 0 ? static_cast<std::size_t>(n) : 0, fill);
    const std::int32_t symmetric = method == Method::HostSweep ? 7 : 0;
    switch (method) {
    case Method::Sweep:
        weakConnexSym(adjacency.data(), n, labels.data());
        break;
    case Method::Propagation:
        weakConnexAssym(adjacency.data(), n, labels.data());
        break;
    default:
        getConnex(adjacency.data(), &n, &symmetric, labels.data());
        break;
    }
    EXPECT_TRUE(input.unchanged());
    EXPECT_TRUE(labels.guards_intact());
    return labels.values();
}

TEST(CheckZero, FindsTheFirstZeroAfterANonZeroFirstElement) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{0, 4, 0}, 0},                                      // first element zero
        {{5, 0, 7, 0}, 1},                                   // smallest such position
        {{5, 6, 0, 0}, 2}, {{5, 6, 7}, 0},                   // no zero at all
        {{5}, 0},          {{0}, 0},       {{-1, 2, 0}, 2},  // only zero counts, not sign
    };
    for (const Case &c : cases) {
        Snapshot<std::int32_t> input(c.values);
        EXPECT_EQ(checkZero(c.values.data(), static_cast<std::int32_t>(c.values.size())), c.expected);
        EXPECT_TRUE(input.unchanged());
    }
}

TEST(CheckZero, ReadsOnlyTheFirstNValues) {
    const std::int32_t values[] = {5, 6, 0};
    EXPECT_EQ(checkZero(values, 2), 0);
    EXPECT_EQ(checkZero(nullptr, 0), 0);  // n = 0 must not read
    EXPECT_EQ(checkZero(nullptr, -3), 0);
}

TEST(Components, TwoPathsGiveOneOneThreeThreeThreeUnderEveryMethod) {
    // Edges 0-1, 2-3, 3-4, zero diagonal.
    std::vector<double> m(25, 0.0);
    for (auto [a, b] : {std::pair{0, 1}, std::pair{2, 3}, std::pair{3, 4}}) m[a * 5 + b] = m[b * 5 + a] = 1.0;
    for (Method method : kAllMethods) EXPECT_EQ(run(method, m, 5), (Labels{1, 1, 3, 3, 3})) << name_of(method);
}

TEST(Components, LabelsAreNotRenumbered) {
    // Components {0, 3}, {1}, {2, 4}: labels name the smallest member.
    std::vector<double> m(25, 0.0);
    m[0 * 5 + 3] = m[3 * 5 + 0] = 2.5;
    m[2 * 5 + 4] = m[4 * 5 + 2] = 0.1;
    for (Method method : kAllMethods) EXPECT_EQ(run(method, m, 5), (Labels{1, 2, 3, 1, 3})) << name_of(method);
}

TEST(Components, IsolatedNodesAndSingleNodeKeepTheirOwnLabel) {
    for (Method method : kAllMethods) {
        EXPECT_EQ(run(method, {0.0}, 1), (Labels{1})) << name_of(method);
        EXPECT_EQ(run(method, {3.0}, 1), (Labels{1})) << name_of(method);
        EXPECT_EQ(run(method, std::vector<double>(16, 0.0), 4), (Labels{1, 2, 3, 4})) << name_of(method);
    }
}

TEST(Components, TwoNodeAsymmetricCases) {
    struct Case {
        const char *what;
        std::vector<double> m;
        Labels sweep, propagation;
    };
    const Case cases[] = {
        // No row lists node 1 as a neighbour, so propagation leaves it alone.
        {"only (1,0)", {0, 0, 1, 0}, {1, 2}, {1, 2}},
        {"(1,0) and diagonal (1,1)", {0, 0, 1, 1}, {1, 2}, {1, 1}},
        {"only (0,1)", {0, 1, 0, 0}, {1, 1}, {1, 1}},
        {"only diagonals", {1, 0, 0, 1}, {1, 2}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (Method method : kAllMethods) EXPECT_EQ(run(method, c.m, 2), is_sweep(method) ? c.sweep : c.propagation);
    }
}

TEST(Components, NaNIsAnEdgeAndNegativeZeroIsNot) {
    struct Case {
        double entry;
        Labels expected;
    };
    const Case cases[] = {{kNaN, {1, 2, 2}},
                          {-0.0, {1, 2, 3}},
                          {0.0, {1, 2, 3}},
                          {-std::numeric_limits<double>::infinity(), {1, 2, 2}},
                          {std::numeric_limits<double>::denorm_min(), {1, 2, 2}},
                          {-1.0, {1, 2, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<double> m(9, 0.0);
        m[1 * 3 + 2] = m[2 * 3 + 1] = c.entry;
        for (Method method : kAllMethods) EXPECT_EQ(run(method, m, 3), c.expected) << name_of(method);
    }
}

TEST(Components, SweepFollowsOnlyRowsThatCarryTheSeedsLabel) {
    // Asymmetric: 2 -> 0 and 2 -> 1. Row 0 and row 1 list nobody, so the
    // sweep from seed 0 labels only node 0; seed 1 then takes node 1 alone;
    // seed 2 cannot reach back into columns before it.
    std::vector<double> m(9, 0.0);
    m[2 * 3 + 0] = m[2 * 3 + 1] = 1.0;
    EXPECT_EQ(run(Method::Sweep, m, 3), (Labels{1, 2, 3}));
    // Propagation: row 2 joins its neighbours 0 and 1 (but not node 2).
    EXPECT_EQ(run(Method::Propagation, m, 3), (Labels{1, 1, 3}));
}

TEST(Components, SweepRevisitsRowsLabelledBehindTheCurrentRow) {
    // Seed 0 reaches 3; row 3 reaches 1 (behind it), row 1 reaches 2.
    std::vector<double> m(16, 0.0);
    m[0 * 4 + 3] = m[3 * 4 + 1] = m[1 * 4 + 2] = 1.0;
    EXPECT_EQ(run(Method::Sweep, m, 4), (Labels{1, 1, 1, 1}));
}

TEST(Components, NothingIsWrittenForNonPositiveN) {
    // Propagation leaves the labels untouched for n <= 0; the sweep method
    // and getConnex do the same. The guard bytes catch any write.
    for (std::int32_t n : {0, -1, -5}) {
        for (Method method : kAllMethods) {
            Guarded<std::int32_t> labels(4, 42);
            const std::vector<double> m(16, 1.0);
            const std::int32_t symmetric = is_sweep(method) ? 1 : 0;
            switch (method) {
            case Method::Sweep:
                weakConnexSym(m.data(), n, labels.data());
                break;
            case Method::Propagation:
                weakConnexAssym(m.data(), n, labels.data());
                break;
            default:
                getConnex(m.data(), &n, &symmetric, labels.data());
                break;
            }
            EXPECT_TRUE(labels.payload_equals(Labels(4, 42))) << name_of(method) << " n=" << n;
            EXPECT_TRUE(labels.guards_intact());
        }
    }
}

TEST(Components, EveryLabelIsOverwritten) {
    std::vector<double> m(9, 0.0);
    m[0 * 3 + 1] = m[1 * 3 + 0] = 1.0;
    for (Method method : kAllMethods) EXPECT_EQ(run(method, m, 3, 1234567), (Labels{1, 1, 3})) << name_of(method);
}

TEST(Components, LongReversedPathIsOneComponent) {
    const std::int32_t n = 1500;
    const std::vector<double> m = quorvex::test::reversed_path(n);
    for (Method method : kAllMethods) EXPECT_EQ(run(method, m, n), Labels(n, 1)) << name_of(method);
}

// A second call gives the first call's labels, and both are the plain
// procedure's, so that two equally wrong calls cannot pass.
TEST(Components, RepeatedCallsGiveTheSameLabels) {
    quorvex::test::Rng rng(11);
    const std::vector<double> m = quorvex::test::random_matrix(rng, 40, quorvex::test::Entries::Components);
    const Labels sweep = quorvex::oracle::weak_connex_sym(m, 40);
    const Labels propagation = quorvex::oracle::weak_connex_assym(m, 40);
    for (Method method : kAllMethods) {
        const Labels first = run(method, m, 40);
        EXPECT_EQ(first, is_sweep(method) ? sweep : propagation) << name_of(method);
        EXPECT_EQ(run(method, m, 40), first) << name_of(method);
    }
}

// expand is one step over one row, nothing more.
Labels step(const std::vector<double> &m, std::int32_t n, const Labels &labels, std::int32_t node) {
    Snapshot<double> input(m);
    Guarded<std::int32_t> out(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) out.set(i, labels[i]);
    expand(m.data(), n, out.data(), node);
    EXPECT_TRUE(input.unchanged());
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

TEST(Expand, NeighboursTakeTheSmallestLabelOfNodeAndNeighbours) {
    std::vector<double> m(9, 0.0);
    m[0 * 3 + 2] = 1.0;
    // Row 0 lists node 2 only: m = min(5, 9) = 5 goes to node 2.
    EXPECT_EQ(step(m, 3, {5, 3, 9}, 0), (Labels{5, 3, 5}));
    m[0 * 3 + 1] = kNaN;
    // Row 0 lists 1 and 2: both take 3, node 0 itself keeps 5 (zero diagonal).
    EXPECT_EQ(step(m, 3, {5, 3, 9}, 0), (Labels{5, 3, 3}));
    m[0 * 3 + 0] = -2.0;
    EXPECT_EQ(step(m, 3, {5, 3, 9}, 0), (Labels{3, 3, 3}));
}

TEST(Expand, ReadsOnlyRowNode) {
    std::vector<double> m(9, 0.0);
    m[1 * 3 + 0] = m[2 * 3 + 1] = 1.0;  // column entries of node 0, row 1, row 2
    EXPECT_EQ(step(m, 3, {4, 2, 1}, 0), (Labels{4, 2, 1}));
    EXPECT_EQ(step(m, 3, {4, 2, 1}, 1), (Labels{2, 2, 1}));
    EXPECT_EQ(step(m, 3, {4, 2, 1}, 2), (Labels{4, 1, 1}));
    m[1 * 3 + 0] = -0.0;
    EXPECT_EQ(step(m, 3, {4, 2, 1}, 1), (Labels{4, 2, 1}));
}

TEST(Expand, LabelsNeverIncrease) {
    // The node's own label is the starting minimum even when it is not its
    // own neighbour, so a neighbour with a larger label drops to it and one
    // with a smaller label pulls the others down.
    std::vector<double> m(16, 0.0);
    m[2 * 4 + 0] = m[2 * 4 + 3] = 1.0;
    EXPECT_EQ(step(m, 4, {7, 8, 1, 9}, 2), (Labels{1, 8, 1, 1}));
    EXPECT_EQ(step(m, 4, {7, 8, 9, 3}, 2), (Labels{3, 8, 9, 3}));
}

TEST(Expand, DoesNothingForNonPositiveN) {
    const std::vector<double> m(4, 1.0);
    EXPECT_EQ(step(m, 0, {5, 6}, 0), (Labels{5, 6}));
    EXPECT_EQ(step(m, -2, {5, 6}, 0), (Labels{5, 6}));
}

}  // namespace
