// Connected-component labelling of a dense adjacency matrix.
#pragma once

#include <cstdint>

namespace quorvex::graph {

// An entry is an edge when it compares unequal to 0.0 (NaN is an edge).
inline bool is_edge(double w) { return w != 0.0; }

std::int32_t check_zero(const std::int32_t *values, std::int32_t n);

// The labelling routines return false, with nothing written, when their
// scratch storage cannot be obtained, and true otherwise.

// Sweep method: every node reached from a seed through rows already carrying
// the seed's label takes that label. Writes nothing when n <= 0.
bool weak_connex_sym(const double *adjacency, std::int32_t n, std::int32_t *labels);

// One propagation step over row `node`: its neighbours (and the node itself
// when its diagonal entry is an edge) take the smallest label among the node
// and its neighbours.
void expand(const double *adjacency, std::int32_t n, std::int32_t *labels, std::int32_t node);

// The fixed point of repeated passes of expand over rows 0..n-1, starting
// from labels[i] = i + 1, computed directly. Leaves labels untouched when
// n <= 0.
bool weak_connex_assym(const double *adjacency, std::int32_t n, std::int32_t *labels);

// Non-zero `symmetric` selects the sweep method, zero the propagation method.
bool get_connex(const double *adjacency, std::int32_t n, std::int32_t symmetric, std::int32_t *labels);

}  // namespace quorvex::graph
