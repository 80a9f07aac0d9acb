// Each point's nearest candidates, by the full scan of its row or through a
// k-d tree, with one result: the order the index-carrying sort of the row
// gives.
#pragma once

#include <cstdint>

#include "cluster/neighbours/kd_tree.h"
#include "cluster/neighbours/nearest_candidates.h"
#include "scratch.h"

namespace quorvex::cluster {

enum class CandidateMethod { automatic, scan, tree };

// Whether the tree is expected to beat the scan for this call (finite
// coordinates assumed); the crossover it encodes is measured, see the .cpp.
bool tree_pays(std::int64_t n, std::int64_t dim, std::int64_t count);

// Whether a call with this method builds the tree: the method asks for it
// (or the automatic choice picks it) and every coordinate is finite.
bool wants_tree(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count, CandidateMethod method);

class CandidateSearch {
public:
    // `count` candidates per point, count <= n - 1, through a tree of its
    // own when wants_tree says so. ok() is false when scratch storage could
    // not be obtained.
    CandidateSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count, CandidateMethod method);
    // By the scan until attach() names a tree built over the same points.
    CandidateSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count);
    bool ok() const { return ok_; }
    bool uses_tree() const { return use_tree_; }
    // `forced` keeps the tree for every row.
    void attach(KdTreeView tree, bool forced);

    // The row to handle at step s of the loop over all points: rows in the
    // tree's order share their neighbours, which then stay in the caches.
    std::int64_t row_at(std::int64_t s) const { return built_ ? tree_.point_at(s) : s; }

    // As NearestCandidates::find.
    void find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where);

private:
    NearestCandidates scan_;
    KdSearch tree_;
    Scratch<double> own_;
    bool use_tree_ = false;
    bool built_ = false;
    bool forced_ = false;
    std::int64_t rows_ = 0, fallbacks_ = 0;
    bool ok_ = false;
};

}  // namespace quorvex::cluster
