#include "cluster/neighbours/candidate_search.h"

#include "cluster/neighbours/neighbour_index.h"

namespace quorvex::cluster {

namespace {

// Rows taken through the tree before it may be given up for the scan, which
// happens once more than half of the rows so far have fallen back.
constexpr std::int64_t kProbeRows = 64;

}  // namespace

// The crossover, measured on uniform clouds with kMax 20 (whole call, tree
// time over scan time): the tree breaks even at about dim = log2(n) - 1 and
// wins clearly up to dim = log2(n) - 2, e.g.
//   n = 100:  dim 2 0.89, dim 4 0.94     n = 5000:  dim 9 0.85, dim 10 0.77
//   n = 500:  dim 6 0.65, dim 7 0.98     n = 20000: dim 12 0.74, dim 13 0.98,
//   n = 2000: dim 6 0.52, dim 8 0.84                dim 14 1.08
// and, at dim 3, it loses its lead once kMax + 1 nears half the points
// (n = 2000: kMax 200 0.59, kMax 1000 0.87). Clouds whose rows tie are left
// to the scan while the call runs (CandidateSearch::find).
bool tree_pays(std::int64_t n, std::int64_t dim, std::int64_t count) {
    if (dim < 1 || n < 64 || 2 * (count + 1) > n) return false;
    std::int64_t log2_n = 0;
    while ((std::int64_t{2} << log2_n) <= n) ++log2_n;
    return dim + 2 <= log2_n;
}

bool wants_tree(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count, CandidateMethod method) {
    // Without coordinates there is no axis to split along.
    if (method == CandidateMethod::scan || dim < 1) return false;
    if (method == CandidateMethod::automatic && !tree_pays(n, dim, count)) return false;
    // Outside the finite coordinates the box argument does not hold (and
    // NaN keys make the sort's order partial): every row takes the scan.
    return all_finite(points, n * dim);
}

CandidateSearch::CandidateSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count)
    : scan_(points, n, dim, count), tree_(points, n, dim, count), ok_(scan_.ok() && tree_.ok()) {}

CandidateSearch::CandidateSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count,
                                 CandidateMethod method)
    : CandidateSearch(points, n, dim, count) {
    if (!ok_ || !wants_tree(points, n, dim, count, method)) return;
    const IndexLayout layout = index_layout(n, dim, count, true);
    own_ = try_scratch_for_overwrite<double>(static_cast<std::size_t>(layout.length));
    ok_ = static_cast<bool>(own_);
    if (!ok_) return;
    build_index_top(points, layout, own_.get(), 0);
    attach(index_tree(layout, own_.get()), method == CandidateMethod::tree);
}

void CandidateSearch::attach(KdTreeView tree, bool forced) {
    tree_.use(tree);
    use_tree_ = built_ = true;
    forced_ = forced;
}

void CandidateSearch::find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where) {
    if (!use_tree_) {
        scan_.find(i, candidates, distances, where);
        return;
    }
    ++rows_;
    if (tree_.find(i, candidates, distances, where)) return;
    // A tied row is the sort's own; the tree's search then cost extra, so a
    // cloud that ties in most rows (integer grids, many duplicates) leaves
    // the tree for the scan after the first rows.
    scan_.find_by_sort(i, candidates, distances, where);
    ++fallbacks_;
    if (!forced_ && rows_ >= kProbeRows && 2 * fallbacks_ > rows_) use_tree_ = false;
}

}  // namespace quorvex::cluster
