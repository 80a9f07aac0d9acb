// For one point of a cloud, its nearest candidates in exactly the order in
// which the index-carrying quicksort of its whole row of distances (the point
// itself keyed above every distance) leaves them, without keeping more than
// one row of distances.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cluster/neighbours/nearest_k.h"
#include "scratch.h"

namespace quorvex::cluster {

// Euclidean distance: square root of the sum, over coordinates in order, of
// the squared differences. (a - b)^2 == (b - a)^2 exactly, so the result does
// not depend on which point comes first.
inline double point_distance(const double *a, const double *b, std::int64_t dim) {
    return std::sqrt(square_sum(a, b, dim));
}

class NearestCandidates {
public:
    // For clouds of n points in dim coordinates, `count` candidates per
    // point (count <= n - 1). ok() is false when scratch storage could
    // not be obtained.
    NearestCandidates(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count);
    bool ok() const { return ok_; }

    // Writes point i's first `count` candidates (0-based point numbers),
    // their distances from i and their coordinates' place in the points.
    // The point itself is never among them.
    void find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where);
    // As find, for a row already known to tie among its count + 1 smallest
    // keys: goes straight to the sort.
    void find_by_sort(std::int64_t i, std::int32_t *candidates, double *distances, const double **where);

private:
    void fill_row(std::int64_t i);
    void locate(const std::int32_t *candidates, const double **where) const;
    bool select_distinct(std::int64_t first, std::int32_t *candidates, double *distances);
    void sort_row(std::int64_t i, std::int32_t *candidates, double *distances);

    const double *points_;
    std::int64_t n_, dim_, count_, kept_;
    Scratch<double> keys_;
    Scratch<std::int32_t> companions_;
    Scratch<KeyedPoint> slots_;
    bool ok_;
};

}  // namespace quorvex::cluster
