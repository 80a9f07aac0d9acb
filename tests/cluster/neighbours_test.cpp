#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "cluster/neighbours_oracle.h"
#include "quorvex.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

namespace {

using quorvex::test::Guarded;
using quorvex::test::Snapshot;
using Rows = std::vector<std::int32_t>;

struct Call {
    std::vector<double> points;
    std::vector<double> weights{-1.0};
    std::int32_t n = 0, dim = 1, k_min = 0, k_max = 0;
    double angle_limit = 0.0;
};

// Runs estimK_RML on a guarded output and checks that the inputs keep their
// bytes and nothing outside the output is written.
Rows run(const Call &c) {
    const std::size_t cells = c.k_max > 0 ? static_cast<std::size_t>(c.n) * c.k_max : 0;
    Guarded<std::int32_t> out(cells, -7);
    Snapshot<double> points(c.points), weights(c.weights);
    estimK_RML(c.points.data(), c.weights.data(), &c.n, &c.dim, &c.k_min, &c.k_max, &c.angle_limit, out.data());
    EXPECT_TRUE(out.guards_intact());
    for (std::size_t p = 0; p < cells; ++p) EXPECT_GE(out.get(p), 0) << "position " << p << " not written";
    EXPECT_TRUE(points.unchanged());
    EXPECT_TRUE(weights.unchanged());
    return out.values();
}

Rows run_oracle(const Call &c) {
    Rows out(static_cast<std::size_t>(c.n) * c.k_max, -7);
    quorvex::oracle::estimK_RML(c.points.data(), c.weights.data(), &c.n, &c.dim, &c.k_min, &c.k_max, &c.angle_limit,
                                out.data());
    return out;
}

Call line(std::int32_t k_min, std::int32_t k_max, double angle_limit) {
    Call c;
    c.points = {0, 1, 2, 3};
    c.n = 4;
    c.k_min = k_min;
    c.k_max = k_max;
    c.angle_limit = angle_limit;
    return c;
}

TEST(EstimKRml, FourPointsOnALine) {
    struct Case {
        const char *what;
        Call call;
        Rows rows;
    };
    const Case cases[] = {
        {"screened by the angle test", line(1, 3, 0.0), {2, 0, 0, 3, 1, 0, 2, 4, 0, 3, 0, 0}},
        {"refilled up to kMin = kMax", line(3, 3, 0.0), {2, 3, 4, 3, 1, 4, 2, 4, 1, 3, 2, 1}},
        {"no rejection, ratio 1.5 trims", line(1, 3, 1.0), {2, 3, 0, 3, 1, 0, 2, 4, 0, 3, 2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.call), c.rows);
        EXPECT_EQ(run_oracle(c.call), c.rows);
    }
}

// The angle at c = (1, 0) between i = (0, 0) and f = (0.7, 1) is about 73
// degrees: kept with angleLimit 0, rejected by -0.5 (cosine below 0.5).
TEST(EstimKRml, NegativeAngleLimitRejectsWiderAngles) {
    Call c;
    c.points = {0, 0, 1, 0, 0.7, 1};
    c.n = 3;
    c.dim = 2;
    c.k_max = 2;
    c.angle_limit = 0.0;
    EXPECT_EQ(run(c)[0], 2);
    EXPECT_EQ(run(c)[1], 3);
    c.angle_limit = -0.5;
    EXPECT_EQ(run(c)[0], 2);
    EXPECT_EQ(run(c)[1], 0);
    EXPECT_EQ(run(c), run_oracle(c));
}

// The line with no rejection: the distances 1, 2, 3 from point 0 trim the
// last one at 1.5, the same values as weights do not reach 1.8. A first
// weight of +0.0 or -0.0 selects the matrix; -1 and NaN select the distances.
TEST(EstimKRml, FirstWeightSelectsMeasureAndRatio) {
    std::vector<double> matrix(16);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) matrix[a * 4 + b] = std::fabs(a - b);
    struct Case {
        double first;
        std::vector<std::int32_t> row0;
    };
    const Case cases[] = {
        {0.0, {2, 3, 4}}, {-0.0, {2, 3, 4}}, {-1.0, {2, 3, 0}}, {std::numeric_limits<double>::quiet_NaN(), {2, 3, 0}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.first);
        Call c = line(1, 3, 1.0);
        c.weights = matrix;
        c.weights[0] = k.first;
        if (!(k.first >= 0.0)) c.weights.resize(1);
        const Rows rows = run(c);
        EXPECT_EQ(Rows(rows.begin(), rows.begin() + 3), k.row0);
        EXPECT_EQ(rows, run_oracle(c));
    }
}

// Weights of mixed sign with a zero mean: a +inf quotient trims, -inf and NaN
// stop the trimming.
TEST(EstimKRml, ZeroMeanQuotients) {
    struct Case {
        std::vector<double> weight_row0;
        std::vector<std::int32_t> row0;
    };
    const Case cases[] = {{{0, -1, 1}, {2, 0}}, {{0, 1, -1}, {2, 3}}, {{0, 0, 0}, {2, 3}}};
    for (const Case &k : cases) {
        Call c;
        c.points = {0, 1, 2};
        c.n = 3;
        c.k_max = 2;
        c.angle_limit = 1.0;
        c.weights = k.weight_row0;
        c.weights.resize(9, 0.5);
        const Rows rows = run(c);
        EXPECT_EQ(Rows(rows.begin(), rows.begin() + 2), k.row0);
        EXPECT_EQ(rows, run_oracle(c));
    }
}

TEST(EstimKRml, NonPositiveKMaxWritesNothing) {
    for (const std::int32_t k_max : {0, -3}) {
        Call c = line(1, k_max, 0.0);
        Guarded<std::int32_t> out(4, 9);
        estimK_RML(c.points.data(), c.weights.data(), &c.n, &c.dim, &c.k_min, &c.k_max, &c.angle_limit, out.data());
        EXPECT_EQ(out.values(), Rows(4, 9));
        EXPECT_TRUE(out.guards_intact());
    }
}

TEST(EstimKRml, KMaxOfAtLeastNListsTheOtherPointsThenZeros) {
    Call c = line(4, 6, 0.0);
    EXPECT_EQ(run(c), (Rows{2, 3, 4, 0, 0, 0, 3, 1, 4, 0, 0, 0, 2, 4, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0}));
    Call single;
    single.points = {1.5};
    single.n = 1;
    single.k_min = 1;
    single.k_max = 2;
    EXPECT_EQ(run(single), (Rows{0, 0}));
}

TEST(EstimKRml, NegativeKMinActsAsZero) {
    quorvex::test::for_seeds(500, 40, [](quorvex::test::Rng &rng, std::uint64_t) {
        Call c;
        c.n = quorvex::test::uniform_int(rng, 2, 30);
        c.dim = 2;
        for (int i = 0; i < 2 * c.n; ++i) c.points.push_back(quorvex::test::uniform_real(rng, 0, 1));
        if (quorvex::test::uniform_int(rng, 0, 1)) {
            c.weights.resize(static_cast<std::size_t>(c.n) * c.n);
            for (double &w : c.weights) w = quorvex::test::uniform_real(rng, -1, 3);
            c.weights[0] = 0.0;
        }
        c.k_max = quorvex::test::uniform_int(rng, 1, c.n + 1);
        c.angle_limit = 1.0;
        c.k_min = 0;
        const Rows zero = run(c);
        c.k_min = -quorvex::test::uniform_int(rng, 1, 5);
        ASSERT_EQ(run(c), zero);
    });
}

// Non-finite coordinates are outside the limits; the rows must still hold
// distinct numbers of other points, then zeros, and stay inside the output.
TEST(EstimKRml, NonFiniteCoordinatesStayInBounds) {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e300};
    quorvex::test::for_seeds(700, 60, [&](quorvex::test::Rng &rng, std::uint64_t) {
        Call c;
        c.n = quorvex::test::uniform_int(rng, 1, 25);
        c.dim = quorvex::test::uniform_int(rng, 1, 3);
        for (int i = 0; i < c.n * c.dim; ++i)
            c.points.push_back(quorvex::test::uniform_int(rng, 0, 4) == 0
                                   ? specials[quorvex::test::uniform_int(rng, 0, 3)]
                                   : quorvex::test::uniform_real(rng, -1, 1));
        c.k_max = quorvex::test::uniform_int(rng, 1, c.n + 2);
        c.k_min = quorvex::test::uniform_int(rng, -1, c.k_max);
        c.angle_limit = quorvex::test::uniform_real(rng, -1, 1);
        const Rows rows = run(c);
        for (int i = 0; i < c.n; ++i) {
            std::vector<bool> seen(c.n, false);
            bool ended = false;
            for (int p = 0; p < c.k_max; ++p) {
                const std::int32_t v = rows[static_cast<std::size_t>(i) * c.k_max + p];
                if (v == 0) {
                    ended = true;
                    continue;
                }
                ASSERT_FALSE(ended) << "row " << i;
                ASSERT_TRUE(v >= 1 && v <= c.n && v != i + 1) << "row " << i << " value " << v;
                ASSERT_FALSE(seen[v - 1]);
                seen[v - 1] = true;
            }
        }
    });
}

// Clouds that make ties likely (grid points, duplicates, sorted lines) and
// plain uniform ones, over the whole range of parameters, against the plain
// procedure with full matrices.
TEST(EstimKRml, MatchesPlainProcedureOnRandomClouds) {
    quorvex::test::for_seeds(1000, 1500, [](quorvex::test::Rng &rng, std::uint64_t) {
        using quorvex::test::uniform_int;
        using quorvex::test::uniform_real;
        Call c;
        const int size_class = uniform_int(rng, 0, 9);
        c.n = size_class < 7 ? uniform_int(rng, 1, 30) : uniform_int(rng, 30, 160);
        c.dim = uniform_int(rng, 0, 20) == 0 ? 0 : uniform_int(rng, 1, 5);
        const int kind = uniform_int(rng, 0, 3);
        const int grid = uniform_int(rng, 1, 4);
        for (int i = 0; i < c.n * c.dim; ++i)
            c.points.push_back(kind == 0   ? uniform_real(rng, -1, 1)
                               : kind == 1 ? uniform_int(rng, 0, grid)
                                           : uniform_real(rng, 0, 10));
        if (kind == 2)  // duplicated points
            for (int i = 1; i < c.n; ++i)
                if (uniform_int(rng, 0, 2) == 0) {
                    const int src = uniform_int(rng, 0, i - 1);
                    for (int k = 0; k < c.dim; ++k) c.points[i * c.dim + k] = c.points[src * c.dim + k];
                }
        if (kind == 3) {  // sorted points on a line, evenly spaced or not
            c.dim = 1;
            c.points.resize(c.n);
            const bool even = uniform_int(rng, 0, 1);
            for (int i = 0; i < c.n; ++i) c.points[i] = even ? i * 0.5 : uniform_real(rng, 0, 10);
            std::sort(c.points.begin(), c.points.end());
        }
        c.k_max = uniform_int(rng, 1, std::min(c.n + 2, 25));
        c.k_min = uniform_int(rng, 0, c.k_max);
        const double limits[] = {-1.0, -0.5, 0.0, 0.3, 1.0};
        c.angle_limit = uniform_int(rng, 0, 5) == 5 ? uniform_real(rng, -1, 1) : limits[uniform_int(rng, 0, 4)];
        if (uniform_int(rng, 0, 1)) {
            c.weights.resize(static_cast<std::size_t>(c.n) * c.n);
            const bool mixed = uniform_int(rng, 0, 3) == 0;
            for (double &w : c.weights) w = mixed ? uniform_int(rng, -2, 3) : uniform_real(rng, 0, 4);
            if (c.weights[0] < 0) c.weights[0] = -0.0;
        } else {
            c.weights = {uniform_int(rng, 0, 1) ? -1.0 : -1e-300};
        }
        ASSERT_EQ(run(c), run_oracle(c)) << "n " << c.n << " dim " << c.dim << " kind " << kind << " kMin " << c.k_min
                                         << " kMax " << c.k_max << " angle " << c.angle_limit;
    });
}

// 50 000 points, beyond n * n < 2^31, which the call no longer needs without
// a weight matrix. On a line with gaps that grow from left to right, a point's
// nearest are its left, its right, then the next left and right neighbours;
// with angleLimit 0 the neighbour beyond each of the first two lies behind
// it, so every inner row keeps exactly its two adjacent points.
TEST(EstimKRml, BeyondTheSquareLimitWithoutWeights) {
    Call c;
    c.n = 50000;
    c.k_max = 4;
    for (std::int32_t i = 0; i < c.n; ++i) c.points.push_back(i + 1e-6 * i * static_cast<double>(i));
    Rows expected(static_cast<std::size_t>(c.n) * c.k_max, 0);
    expected[0] = 2;
    for (std::int32_t i = 1; i + 1 < c.n; ++i) {
        expected[static_cast<std::size_t>(i) * c.k_max] = i;
        expected[static_cast<std::size_t>(i) * c.k_max + 1] = i + 2;
    }
    expected[static_cast<std::size_t>(c.n - 1) * c.k_max] = c.n - 1;
    EXPECT_EQ(run(c), expected);
}

}  // namespace
