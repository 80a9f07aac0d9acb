// Single-source shortest paths on a dense matrix of edge lengths.
#pragma once

#include <cstdint>

namespace quorvex::graph {

// An entry is an edge when it is strictly greater than 0 (NaN is not).
inline bool is_path_edge(double w) { return w > 0.0; }

// Distances, 1-based predecessors and edge counts from node source - 1,
// written as reals into paths[0..n), [n..2n), [2n..3n). Unreached nodes keep
// n * maxW + 1.0, predecessor 0 and count 0. Writes nothing when n <= 0 or
// source is outside 1..n. Returns false, with nothing written, when its
// scratch storage cannot be obtained, and true otherwise.
bool dijkstra(const double *weights, std::int32_t n, std::int32_t source, double *paths);

}  // namespace quorvex::graph
