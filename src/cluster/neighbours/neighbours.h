// Adaptive neighbour selection over a point cloud.
#pragma once

#include <cstdint>

#include "cluster/neighbours/candidate_search.h"

namespace quorvex::cluster {

// For every point: its kMax nearest candidates screened by the angle test,
// topped up to kMin, far members trimmed; rows of 1-based numbers padded with
// zeros. See estimK_RML in the public header. Every method gives the same
// rows; tests force one to compare it with the other.
void estimate_neighbours(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                         std::int32_t k_min, std::int32_t k_max, double angle_limit,
                         std::int32_t *neighbours, CandidateMethod method = CandidateMethod::automatic);

}  // namespace quorvex::cluster
