// Connected-component labelling of a dense adjacency matrix.
#pragma once

#include <cstdint>

namespace quorvex::graph {

// An entry is an edge when it compares unequal to 0.0 (NaN is an edge).
inline bool is_edge(double w) { return w != 0.0; }

std::int32_t check_zero(const std::int32_t *values, std::int32_t n);

}  // namespace quorvex::graph
