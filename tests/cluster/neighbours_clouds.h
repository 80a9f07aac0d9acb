// Seeded point clouds for comparing the ways of finding each point's nearest
// candidates: shapes that make the search easy, shapes that tie in every
// row, and shapes whose distances differ in the last bits or leave the
// normal range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/neighbours.h"
#include "quorvex.h"
#include "support/host_vectors.h"
#include "support/seeded.h"

namespace quorvex::test {

enum class Shape { uniform, blobs, duplicates, integer_grid, line, ulps_apart, huge, tiny, subnormal, count };

inline const char *shape_name(Shape s) {
    const char *names[] = {"uniform",    "blobs", "duplicates", "integer_grid", "line",
                           "ulps_apart", "huge",  "tiny",       "subnormal"};
    return names[static_cast<int>(s)];
}

// Runs fn(shape, number) for every shape, the shape's name on the trace; the
// number (0, 1, ...) keeps each shape's seeds apart.
template <class Fn>
void for_each_shape(Fn fn) {
    for (int s = 0; s < static_cast<int>(Shape::count); ++s) {
        const Shape shape = static_cast<Shape>(s);
        SCOPED_TRACE(shape_name(shape));
        fn(shape, s);
    }
}

// Whether every distance of the shape stays below 2^53, where the plain
// procedure's self key maxD + 1.0 and the library's agree.
inline bool within_limits(Shape s) { return s != Shape::huge; }

inline std::vector<double> make_cloud(Rng &rng, Shape shape, std::int32_t n, std::int32_t dim) {
    std::vector<double> x(static_cast<std::size_t>(n) * dim);
    std::normal_distribution<double> gauss(0.0, 1.0);
    switch (shape) {
    case Shape::uniform:
    case Shape::count:
        for (double &v : x) v = uniform_real(rng, -1, 1);
        break;
    case Shape::blobs: {
        // A few tight blobs far apart, the points in random order.
        const int blobs = uniform_int(rng, 1, 6);
        std::vector<double> centres(static_cast<std::size_t>(blobs) * dim);
        for (double &c : centres) c = uniform_real(rng, -100, 100);
        const double spread = std::pow(10.0, -uniform_int(rng, 1, 6));
        for (std::int32_t i = 0; i < n; ++i) {
            const int b = uniform_int(rng, 0, blobs - 1);
            for (std::int32_t k = 0; k < dim; ++k) x[i * dim + k] = centres[b * dim + k] + spread * gauss(rng);
        }
        break;
    }
    case Shape::duplicates:
        for (double &v : x) v = uniform_real(rng, 0, 10);
        for (std::int32_t i = 1; i < n; ++i)
            if (uniform_int(rng, 0, 2) == 0) {
                const int src = uniform_int(rng, 0, i - 1);
                std::copy_n(x.begin() + src * dim, dim, x.begin() + i * dim);
            }
        break;
    case Shape::integer_grid: {
        const int side = uniform_int(rng, 1, 6);
        for (double &v : x) v = uniform_int(rng, 0, side);
        break;
    }
    case Shape::line: {
        // Points a + t v on one line, sorted along it or not.
        std::vector<double> a(dim), v(dim);
        for (std::int32_t k = 0; k < dim; ++k) a[k] = uniform_real(rng, -5, 5), v[k] = uniform_real(rng, -1, 1);
        std::vector<double> t(n);
        const bool even = uniform_int(rng, 0, 1);
        for (std::int32_t i = 0; i < n; ++i) t[i] = even ? 0.5 * i : uniform_real(rng, 0, 10);
        if (uniform_int(rng, 0, 1)) std::shuffle(t.begin(), t.end(), rng);
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t k = 0; k < dim; ++k) x[i * dim + k] = a[k] + t[i] * v[k];
        break;
    }
    case Shape::ulps_apart: {
        // Each coordinate a few ulps from a common base: near-ties.
        std::vector<double> base(dim);
        for (double &b : base) b = uniform_real(rng, -3, 3);
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t k = 0; k < dim; ++k) {
                double v = base[k];
                for (int s = uniform_int(rng, 0, 12); s > 0; --s) v = std::nextafter(v, 10.0);
                x[i * dim + k] = v;
            }
        break;
    }
    case Shape::huge:
        // Squares overflow to +inf for far pairs.
        for (double &v : x) v = uniform_real(rng, -1, 1) * std::pow(10.0, uniform_int(rng, 150, 307));
        break;
    case Shape::tiny:
        // Squares underflow into the subnormals and to zero.
        for (double &v : x) v = uniform_real(rng, -1, 1) * std::pow(10.0, -uniform_int(rng, 150, 310));
        break;
    case Shape::subnormal:
        // Coordinates, and their differences, in the subnormal range.
        for (double &v : x) v = uniform_int(rng, -40, 40) * std::numeric_limits<double>::denorm_min();
        break;
    }
    return x;
}

struct Cloud {
    std::vector<double> points;
    std::vector<double> weights{-1.0};
    std::int32_t n = 0, dim = 1;
};

// The scalar arguments of estimK_RML and the exports that read its rows.
struct Args {
    std::int32_t n, dim, k_min, k_max;
    double angle;
};

// The whole table of estimK_RML, the reference for every split into rows.
inline std::vector<std::int32_t> whole_table(const Cloud &c, const Args &a) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(a.n) * a.k_max, -7);
    estimK_RML(c.points.data(), c.weights.data(), &a.n, &a.dim, &a.k_min, &a.k_max, &a.angle, out.data());
    return out;
}

// Rows of the whole selection with the candidates found by `method`, on a
// guarded output whose guards must survive.
inline std::vector<std::int32_t> select_with(const Cloud &c, std::int32_t k_min, std::int32_t k_max, double angle,
                                             cluster::CandidateMethod method) {
    const std::size_t cells = static_cast<std::size_t>(c.n) * static_cast<std::size_t>(std::max(k_max, 0));
    Guarded<std::int32_t> out(cells, -7);
    cluster::estimate_neighbours(c.points.data(), c.weights.data(), c.n, c.dim, k_min, k_max, angle, out.data(),
                                 method);
    EXPECT_TRUE(out.guards_intact());
    return out.values();
}

// Weights for the weight-matrix branch: a non-negative first entry, mixed
// values elsewhere.
inline std::vector<double> random_weights(Rng &rng, std::int32_t n) {
    std::vector<double> w(static_cast<std::size_t>(n) * n);
    for (double &v : w) v = uniform_real(rng, 0, 4);
    w[0] = 0.0;
    return w;
}

}  // namespace quorvex::test
