#include "cluster/candidate_search.h"

#include <cmath>

namespace quorvex::cluster {

namespace {

bool all_finite(const double *points, std::int64_t cells) {
    for (std::int64_t c = 0; c < cells; ++c)
        if (!std::isfinite(points[c])) return false;
    return true;
}

bool wants_tree(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count,
                CandidateMethod method) {
    if (method == CandidateMethod::scan) return false;
    if (method == CandidateMethod::automatic && !tree_pays(n, dim, count)) return false;
    // Outside the finite coordinates the box argument does not hold (and
    // NaN keys make the sort's order partial): every row takes the scan.
    return all_finite(points, n * dim);
}

// Rows probed before the tree may be given up, and the share of them that
// must have fallen back to the sort for it to be given up.
constexpr std::int64_t kProbeRows = 64;

}  // namespace

// Provisional thresholds; the crossover is still to be measured.
bool tree_pays(std::int64_t n, std::int64_t dim, std::int64_t count) {
    if (dim < 1 || n < 256) return false;
    if ((count + 1) * 8 > n) return false;
    return dim <= 8;
}

CandidateSearch::CandidateSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count,
                                 CandidateMethod method)
    : scan_(points, n, dim, count),
      use_tree_(wants_tree(points, n, dim, count, method)),
      forced_(method == CandidateMethod::tree) {
    if (use_tree_) tree_ = KdTree(points, n, dim, count);
    ok_ = scan_.ok() && tree_.ok();
}

void CandidateSearch::find(std::int64_t i, std::int32_t *candidates, double *distances) {
    if (!use_tree_) {
        scan_.find(i, candidates, distances);
        return;
    }
    ++rows_;
    if (tree_.find(i, candidates, distances)) return;
    // A tied row is the sort's own; the tree's search then cost extra, so a
    // cloud that ties in most rows (integer grids, many duplicates) leaves
    // the tree for the scan after the first rows.
    scan_.find_by_sort(i, candidates, distances);
    ++fallbacks_;
    if (!forced_ && rows_ >= kProbeRows && 2 * fallbacks_ > rows_) use_tree_ = false;
}

}  // namespace quorvex::cluster
