// A k-d tree over a point cloud that finds, for one of its points, the
// nearest other points with exactly the distances the full scan computes,
// and says when their order could depend on the sort's tie rule. The tree
// lives in arrays of doubles only (positions stored as whole numbers), so
// that it can sit in a buffer that a host owns, copies or sends elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cluster/neighbours/nearest_k.h"
#include "scratch.h"

namespace quorvex::cluster {

// Points per leaf. Measured on 3 x 10^5 points (uniform in 2-D and 3-D,
// blobs in 3-D) and 10^5 in 6-D with kMax 20: 24 and 32 are best, 8 and 12
// up to 1.4x slower, 64 up to 1.7x.
constexpr std::int64_t kLeafSize = 32;

// Splits along the longest path from the root of a tree over n points; the
// nodes are numbered as a heap (children of v at 2v + 1 and 2v + 2), so
// there are kd_node_count(n) = 2^(levels + 1) - 1 slots, some unused.
std::int64_t kd_levels(std::int64_t n);
std::int64_t kd_node_count(std::int64_t n);

// The tree's arrays: tree position -> point number (n), the points in tree
// order (n x dim) and each node's bounding box (nodes x dim, low and high).
template <class T>
struct KdArrays {
    T *order;
    T *coords;
    T *low;
    T *high;
};
using KdTreeView = KdArrays<const double>;

// The build, in calls that may run side by side: kd_build_top copies the
// points and splits the nodes above depth `depth` (all of them when depth
// is negative or exceeds kd_levels), and the 2^depth calls
// kd_build_part(.., depth, part) then each build the subtree below one node
// at that depth, reading and writing only its positions of order and coords
// and its nodes' boxes; the arrays end the same whatever the depth. The
// unused box slots keep whatever the caller put there. Every coordinate
// must be finite for the tree to serve the search; other values only give
// another tree.
void kd_build_top(const double *points, std::int64_t n, std::int64_t dim, KdArrays<double> tree, std::int64_t depth);
void kd_build_part(std::int64_t n, std::int64_t dim, KdArrays<double> tree, std::int64_t depth, std::int64_t part);
// The positions [begin, end) of the tree order that the part covers; empty
// when the node does not exist (a leaf above it).
void kd_part_range(std::int64_t n, std::int64_t depth, std::int64_t part, std::int64_t *begin, std::int64_t *end);

class KdSearch {
public:
    // An idle search: ok(), finds nothing.
    KdSearch() = default;
    // Searches for `count` candidates per point among n points of dim
    // coordinates, count <= n - 1, once use() has named a tree built over
    // them. ok() is false when scratch storage could not be obtained.
    KdSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count);
    bool ok() const { return ok_; }
    void use(KdTreeView tree) { tree_ = tree; }

    // Point i's first `count` candidates (0-based point numbers), their
    // distances and where the tree keeps their coordinates, when the count + 1 smallest keys of its row (the point
    // itself keyed +inf) are strictly increasing: then the index-carrying
    // sort of the whole row puts exactly these first, in this order, whatever
    // its tie rule. Returns false otherwise, having written at most some of
    // the distances.
    bool find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where);

    // The point at position pos of the tree's order, in which points near
    // in space are near in sequence.
    std::int64_t point_at(std::int64_t pos) const { return static_cast<std::int64_t>(tree_.order[pos]); }

private:
    void search(std::int64_t node, std::int64_t begin, std::int64_t end, const double *query, std::int64_t self);
    void scan_leaf(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self);
    template <std::int64_t D>
    void scan_leaf_in(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self);
    double box_bound(std::int64_t node, const double *query) const;

    const double *points_ = nullptr;
    KdTreeView tree_{};
    std::int64_t n_ = 0, dim_ = 0, count_ = 0;
    Scratch<KeyedPoint> slots_;
    BoundedMaxHeap heap_;
    bool ok_ = true;
};

}  // namespace quorvex::cluster
