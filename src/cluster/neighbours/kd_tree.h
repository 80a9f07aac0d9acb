// A k-d tree over a point cloud that finds, for one of its points, the
// nearest other points with exactly the distances the full scan computes,
// and says when their order could depend on the sort's tie rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scratch.h"

namespace quorvex::cluster {

class KdTree {
public:
    // An idle tree: ok(), finds nothing.
    KdTree() = default;
    // Builds over n points of dim coordinates (all finite) for `count`
    // candidates per point, count <= n - 1. ok() is false when scratch
    // storage could not be obtained.
    KdTree(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count);
    bool ok() const { return ok_; }

    // Point i's first `count` candidates (0-based point numbers) and their
    // distances, when the count + 1 smallest keys of its row (the point
    // itself keyed +inf) are strictly increasing: then the index-carrying
    // sort of the whole row puts exactly these first, in this order, whatever
    // its tie rule. Returns false, having written nothing, otherwise.
    bool find(std::int64_t i, std::int32_t *candidates, double *distances);

    // The point at position pos of the tree's order, in which points near
    // in space are near in sequence.
    std::int64_t point_at(std::int64_t pos) const { return order_[pos]; }

private:
    struct Entry {
        double sum;
        std::int32_t point;
    };
    void build(std::int64_t node, std::int64_t begin, std::int64_t end);
    void search(std::int64_t node, std::int64_t begin, std::int64_t end, const double *query, std::int64_t self);
    void scan_leaf(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self);
    void offer(double sum, std::int32_t point);
    double box_bound(std::int64_t node, const double *query) const;

    const double *points_ = nullptr;
    std::int64_t n_ = 0, dim_ = 0, count_ = 0, kept_ = 0;
    Scratch<double> coords_;       // the points in tree order, n x dim
    Scratch<std::int32_t> order_;  // tree position -> point number
    Scratch<double> low_, high_;   // each node's bounding box, nodes x dim
    Scratch<Entry> heap_;          // max-heap on sum of the kept nearest
    std::int64_t size_ = 0;
    bool ok_ = true;
};

}  // namespace quorvex::cluster
