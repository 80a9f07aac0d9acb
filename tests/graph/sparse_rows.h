// Compressed rows built from a dense matrix for the sparse-graph tests:
// every entry that is not +0.0 is stored (NaN, -0.0 and negative entries
// included), and some +0.0 entries are stored too, as a host may store
// explicit zeros.
#pragma once

#include "quorvex.h"
#include "support/seeded.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::test {

struct Csr {
    std::int32_t n = 0;
    std::vector<std::int32_t> rowStart{0};
    std::vector<std::int32_t> columns;
    std::vector<double> values;

    // Never null, so that an empty graph still passes valid pointers.
    const std::int32_t *cols() const { return columns.empty() ? &kNone : columns.data(); }
    const double *vals() const { return values.empty() ? &kNoValue : values.data(); }
    static constexpr std::int32_t kNone = 0;
    static constexpr double kNoValue = 0.0;
};

inline bool is_plus_zero(double v) { return v == 0.0 && !std::signbit(v); }

// `explicit_zeros` is the chance that a +0.0 entry is stored.
inline Csr to_csr(const std::vector<double> &m, std::int32_t n, Rng *rng = nullptr, double explicit_zeros = 0.0) {
    Csr g;
    g.n = n;
    const std::size_t size = static_cast<std::size_t>(n);
    for (std::size_t r = 0; r < size; ++r) {
        for (std::size_t c = 0; c < size; ++c) {
            const double v = m[r * size + c];
            const bool keep = !is_plus_zero(v) || (rng && uniform_real(*rng, 0.0, 1.0) < explicit_zeros);
            if (!keep) continue;
            g.columns.push_back(static_cast<std::int32_t>(c));
            g.values.push_back(v);
        }
        g.rowStart.push_back(static_cast<std::int32_t>(g.columns.size()));
    }
    return g;
}

// The dense matrix with 1.0 at (i, j) when (i, j) or (j, i) is an edge.
inline std::vector<double> symmetrised(const std::vector<double> &m, std::int32_t n) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> s(size * size, 0.0);
    for (std::size_t a = 0; a < size; ++a)
        for (std::size_t b = 0; b < size; ++b)
            if (m[a * size + b] != 0.0 || m[b * size + a] != 0.0) s[a * size + b] = 1.0;
    return s;
}

}  // namespace quorvex::test
