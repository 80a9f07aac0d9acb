// Adaptive neighbour selection over a point cloud.
#pragma once

#include <cstdint>

#include "cluster/neighbours/candidate_search.h"

namespace quorvex::cluster {

// For every point: its kMax nearest candidates screened by the angle test,
// topped up to kMin, far members trimmed; rows of 1-based numbers padded with
// zeros. See estimK_RML in the public header. Every method gives the same
// rows; tests force one to compare it with the other. false, with nothing
// written, when scratch storage could not be obtained.
bool estimate_neighbours(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                         std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int32_t *neighbours,
                         CandidateMethod method = CandidateMethod::automatic);

// The same selection for the rows first .. first + count - 1 only (0 <= first
// <= first + count <= n), written into neighbours[0 .. count * kMax - 1]:
// each row is exactly the one estimate_neighbours gives, since a row depends
// on the cloud and not on the other rows computed with it.
bool estimate_neighbour_rows(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                             std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int64_t first,
                             std::int64_t count, std::int32_t *neighbours,
                             CandidateMethod method = CandidateMethod::automatic);

// estimate_neighbour_rows through the index in `index` (length doubles),
// with the checks of estimK_RML_index_rows: the status it writes. With
// `in_index_order` the range is one of positions in the index's order and
// each row goes to its point's place in the whole n x kMax table.
std::int32_t index_neighbour_rows(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                                  std::int32_t k_min, std::int32_t k_max, double angle_limit, const double *index,
                                  double length, std::int32_t first, std::int32_t rows, bool in_index_order,
                                  std::int32_t *neighbours);

// The checks of estimK_RML_rows, in the order of their status codes
// (QUORVEX_STATUS_OK when all hold).
std::int32_t check_neighbour_rows(const double *points, std::int32_t n, std::int32_t dim, std::int32_t k_min,
                                  std::int32_t k_max, double angle_limit, std::int32_t first, std::int32_t count);

}  // namespace quorvex::cluster
