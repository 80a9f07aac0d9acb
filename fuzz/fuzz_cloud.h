// The points and the weights argument of the neighbour selection's fuzz
// targets: small integer coordinates or any reals, and either a weight
// matrix (first element >= 0, -0.0 included) or a single negative or NaN
// value meaning "no matrix".
#pragma once

#include "fuzz_support.h"

#include <algorithm>

namespace quorvex::fuzz {

inline Exact<double> fuzzed_points(FuzzedDataProvider &in, std::size_t n, std::size_t dim, bool finite) {
    Exact<double> points(n * dim);
    for (std::size_t i = 0; i < n * dim; ++i)
        points[i] = finite ? static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 3)) : pick_real(in);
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
