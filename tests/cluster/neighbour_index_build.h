// The shared neighbour index as a host builds it through the C exports:
// sized, then whole or top levels, parts and seal, in a buffer whose prior
// content the caller picks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "quorvex.h"

namespace quorvex::test {

inline double index_length(std::int32_t n, std::int32_t dim, std::int32_t k_max) {
    double length = -1;
    std::int32_t status = -1;
    estimK_RML_index_size(&n, &dim, &k_max, &length, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    return length;
}

// The index over `parts` parts (1: the whole in one call), the parts built
// last to first when `backwards`, into a buffer first filled with `fill`.
inline std::vector<double> build_index(const std::vector<double> &points, std::int32_t n, std::int32_t dim,
                                       std::int32_t k_max, std::int32_t parts = 1, double fill = 0.0,
                                       bool backwards = false) {
    const double length = index_length(n, dim, k_max);
    std::vector<double> index(static_cast<std::size_t>(length), fill);
    std::int32_t status = -1, count = parts;
    estimK_RML_index_build(points.data(), &n, &dim, &k_max, &count, index.data(), &length, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    if (count == 0) return index;
    EXPECT_GE(count, 2);
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (backwards) std::reverse(order.begin(), order.end());
    for (std::int32_t part : order) {
        estimK_RML_index_part(&n, &dim, &k_max, &count, &part, index.data(), &length, &status);
        EXPECT_EQ(status, QUORVEX_STATUS_OK);
    }
    estimK_RML_index_seal(points.data(), &n, &dim, &k_max, index.data(), &length, &status);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    return index;
}

}  // namespace quorvex::test
