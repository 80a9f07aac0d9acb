// The points and the weights argument of the neighbour selection's fuzz
// targets: small integer coordinates or any reals, and either a weight
// matrix (first element >= 0, -0.0 included) or a single negative or NaN
// value meaning "no matrix".
#pragma once

#include "fuzz_support.h"

#include <algorithm>

namespace quorvex::fuzz {

// The largest cloud: toy sizes by default; in the large mode past the tree's
// threshold (64 points) with leaves split, so that the build, the boxes and
// the pruned search run.
#ifdef QUORVEX_FUZZ_LARGE
constexpr std::int32_t kMaxPoints = 400;
#else
constexpr std::int32_t kMaxPoints = 16;
#endif

// Up to 64 coordinates straight from the input; beyond that (the large
// mode) a cloud drawn from a seed the input gives (small integers, which
// tie, or reals in a few blobs), then a few coordinates from the input.
inline Exact<double> fuzzed_points(FuzzedDataProvider &in, std::size_t n, std::size_t dim, bool finite) {
    Exact<double> points(n * dim);
    if (n * dim <= 64) {
        for (std::size_t i = 0; i < n * dim; ++i)
            points[i] = finite ? static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 3)) : pick_real(in);
        return points;
    }
    std::uint64_t state = in.ConsumeIntegral<std::uint64_t>();
    const auto next = [&state] {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    const int kind = in.ConsumeIntegralInRange<int>(0, 2);
    for (std::size_t i = 0; i < n * dim; ++i) {
        const std::uint64_t r = next();
        if (kind == 0)
            points[i] = static_cast<double>(static_cast<int>(r % 7) - 3);
        else if (kind == 1)
            points[i] = static_cast<double>(r >> 11) * 0x1p-53;
        else
            points[i] = static_cast<double>((r >> 8) % 3) * 100.0 + static_cast<double>(r >> 40) * 0x1p-30;
    }
    for (int edits = in.ConsumeIntegralInRange<int>(0, 8); edits > 0; --edits) {
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, n * dim - 1);
        points[at] = finite ? static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 3)) : pick_real(in);
    }
    return points;
}

inline Exact<double> fuzzed_weights(FuzzedDataProvider &in, std::size_t n, bool matrix) {
    Exact<double> weights(matrix ? std::max<std::size_t>(n * n, 1) : 1);
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = pick_real(in);
    if (matrix) {
        if (!(weights[0] >= 0.0)) weights[0] = in.ConsumeBool() ? -0.0 : 1.0;
    } else if (weights[0] >= 0.0) {
        weights[0] = in.ConsumeBool() ? -1.0 : std::numeric_limits<double>::quiet_NaN();
    }
    return weights;
}

}  // namespace quorvex::fuzz
