// Random inputs for the hardening tests, drawn to hit the values that the
// routines treat specially: NaN, signed zeros, infinities, huge and tiny
// reals and exact ties.
#pragma once

#include "support/seeded.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorvex::test {

inline double special_real(Rng &rng) {
    static constexpr double kValues[] = {
        std::numeric_limits<double>::quiet_NaN(),
        0.0,
        -0.0,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(),
        1e-300,
        -1.0,
        1.0,
        2.0,
    };
    switch (uniform_int(rng, 0, 3)) {
    case 0:
        return kValues[static_cast<std::size_t>(uniform_int(rng, 0, static_cast<int>(std::size(kValues)) - 1))];
    case 1:
        return static_cast<double>(uniform_int(rng, 0, 4));
    default:
        return uniform_real(rng, -10.0, 10.0);
    }
}

inline std::vector<double> special_matrix(Rng &rng, std::size_t n) {
    std::vector<double> m(n * n);
    for (auto &v : m) v = uniform_int(rng, 0, 2) == 0 ? 0.0 : special_real(rng);
    return m;
}

// Distances >= 0 on a symmetric matrix with a zero diagonal.
inline std::vector<double> distance_matrix(Rng &rng, std::size_t n) {
    std::vector<double> m(n * n, 0.0);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) m[a * n + b] = m[b * n + a] = uniform_int(rng, 1, 9);
    return m;
}

inline std::vector<double> points_in(Rng &rng, std::size_t n, std::size_t dim) {
    std::vector<double> p(n * dim);
    for (auto &v : p) v = uniform_int(rng, 0, 3) == 0 ? 1.0 : uniform_real(rng, -5.0, 5.0);
    return p;
}

inline std::vector<std::int32_t> labels_in(Rng &rng, std::size_t len, int k) {
    std::vector<std::int32_t> l(len);
    for (auto &v : l) v = uniform_int(rng, 0, 9) == 0 ? uniform_int(rng, -2, k + 2) : uniform_int(rng, 1, k);
    return l;
}

}  // namespace quorvex::test
