// Random dense matrices for the differential tests of the graph routines:
// symmetric and asymmetric, sparse to full, long chains in random order,
// isolated nodes, non-zero diagonals and the special values each routine
// must treat exactly (NaN, -0.0, infinities, extreme magnitudes).
#pragma once

#include "support/seeded.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace quorvex::test {

// What the entries mean: component edges (any value != 0.0) or path lengths
// (edges only when > 0).
enum class Entries { Components, Lengths };

// The path 0-(n-1), (n-1)-(n-2), ..., 2-1, both directions, weight 1: the
// numbering runs against the direction in which the smallest label spreads.
inline std::vector<double> reversed_path(std::int32_t n, double weight = 1.0) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> m(size * size, 0.0);
    if (n < 2) return m;
    std::size_t prev = 0;
    for (std::size_t next = size - 1; next >= 1; --next) {
        m[prev * size + next] = weight;
        m[next * size + prev] = weight;
        prev = next;
    }
    return m;
}

inline int random_size(Rng &rng) {
    const int bucket = uniform_int(rng, 0, 19);
    if (bucket < 10) return uniform_int(rng, 0, 12);
    if (bucket < 17) return uniform_int(rng, 13, 80);
    return uniform_int(rng, 81, 300);
}

namespace detail {

inline double pick(Rng &rng, std::initializer_list<double> values) {
    const int k = uniform_int(rng, 0, static_cast<int>(values.size()) - 1);
    return *(values.begin() + k);
}

// An entry that is an edge for the routine.
inline double edge_value(Rng &rng, Entries entries, int scale) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (entries == Entries::Components) {
        switch (uniform_int(rng, 0, 5)) {
        case 0:
            return nan;
        case 1:
            return -1.0;
        case 2:
            return inf;
        case 3:
            return uniform_real(rng, -5.0, 5.0);
        default:
            return 1.0;
        }
    }
    switch (scale) {
    case 0:
        return static_cast<double>(uniform_int(rng, 1, 3));  // many equal-length paths
    case 1:
        return uniform_real(rng, 1e-3, 10.0);
    case 2:  // lengths of very different magnitudes: w + d rounds to d
        return pick(rng, {1e-300, 5e-324, 1.0, 1e20, 1e-20, 3.0});
    case 3:
        return pick(rng, {1e300, 1e308, 2.0, 1.0});  // n * maxW overflows
    default:
        if (uniform_int(rng, 0, 19) == 0) return inf;
        return uniform_real(rng, 0.5, 2.0);
    }
}

// An entry that is not an edge for the routine.
inline double non_edge_value(Rng &rng, Entries entries, bool special) {
    if (!special) return 0.0;
    if (entries == Entries::Components) return uniform_int(rng, 0, 1) ? -0.0 : 0.0;
    return pick(rng, {0.0, -0.0, -1.0, -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN(), 0.0});
}

}  // namespace detail

// An n x n matrix with a randomly chosen structure.
inline std::vector<double> random_matrix(Rng &rng, std::int32_t n, Entries entries) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> m(size * size, 0.0);
    if (n == 0) return m;
    const bool symmetric = uniform_int(rng, 0, 1) == 1;
    const bool special = uniform_int(rng, 0, 2) != 0;
    const int scale = uniform_int(rng, 0, 4);
    const double diagonal = detail::pick(rng, {0.0, 0.0, 0.3, 1.0});
    const int structure = uniform_int(rng, 0, 4);
    const double densities[] = {0.0, 1.0 / (2.0 * n), 1.0 / n, 2.0 / n, 4.0 / n, 0.05, 0.2, 0.5, 0.9, 1.0};
    const double density = densities[uniform_int(rng, 0, 9)];

    std::vector<bool> edge(size * size, false);
    auto add = [&](std::size_t a, std::size_t b) {
        edge[a * size + b] = true;
        if (symmetric) edge[b * size + a] = true;
    };
    for (std::size_t a = 0; a < size; ++a)
        for (std::size_t b = symmetric ? a + 1 : 0; b < size; ++b)
            if (a != b && uniform_real(rng, 0.0, 1.0) < density) add(a, b);
    if (structure <= 1 && n > 1) {
        // Chains through all nodes in random order (structure 0) or in
        // reversed order (structure 1), broken into a few pieces.
        std::vector<std::size_t> order(size);
        std::iota(order.begin(), order.end(), std::size_t{0});
        if (structure == 0) {
            std::shuffle(order.begin(), order.end(), rng);
        } else {
            std::reverse(order.begin() + 1, order.end());
        }
        const int breaks = uniform_int(rng, 0, 3);
        for (std::size_t k = 0; k + 1 < size; ++k) {
            if (breaks > 0 && uniform_int(rng, 0, n) < breaks) continue;
            if (!symmetric && uniform_int(rng, 0, 2) == 0)
                add(order[k + 1], order[k]);
            else
                add(order[k], order[k + 1]);
        }
    }
    for (std::size_t a = 0; a < size; ++a)
        if (uniform_real(rng, 0.0, 1.0) < diagonal) edge[a * size + a] = true;
    const int isolated = structure == 2 ? uniform_int(rng, 1, std::max(1, n / 4)) : 0;
    for (int k = 0; k < isolated; ++k) {
        const std::size_t v = static_cast<std::size_t>(uniform_int(rng, 0, n - 1));
        for (std::size_t i = 0; i < size; ++i) edge[v * size + i] = edge[i * size + v] = false;
    }

    for (std::size_t a = 0; a < size; ++a) {
        for (std::size_t b = symmetric ? a : 0; b < size; ++b) {
            const double v = edge[a * size + b] ? detail::edge_value(rng, entries, scale)
                                                : detail::non_edge_value(rng, entries, special);
            m[a * size + b] = v;
            if (symmetric) m[b * size + a] = v;
        }
    }
    return m;
}

}  // namespace quorvex::test
