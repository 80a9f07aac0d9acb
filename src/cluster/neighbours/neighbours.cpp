#include "cluster/neighbours/neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "quorvex.h"

#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/nearest_candidates.h"
#include "cluster/neighbours/neighbour_index.h"
#include "scratch.h"

namespace quorvex::cluster {

namespace {

// Cosine of the angle at c in the triangle i, c, f, from c's distances to i
// and to f. The dot product starts at +0.0 and adds one coordinate at a time;
// the distances are multiplied first and divided once. Coinciding points
// give 0/0 = NaN, which rejects nothing.
//
// Whether c rejects f: -angleLimit > cosine. With angleLimit >= 0 (-0.0
// included) only a negative cosine rejects, and that needs a negative dot
// product: the distances are >= 0, so a dot product >= +0.0 (it is never
// -0.0, being summed from +0.0) over their product is >= +0.0, +inf or
// NaN, and a NaN dot product gives NaN. The distance from f to c, a square
// root, is then not needed, and the answer is the same.
bool rejects(const double *xi, const double *xc, const double *xf, double dist_ic, std::int64_t dim, double angle_limit,
             bool limit_not_negative) {
    double dot = 0.0;
    for (std::int64_t k = 0; k < dim; ++k) dot += (xi[k] - xc[k]) * (xf[k] - xc[k]);
    if (limit_not_negative && !(dot < 0.0)) return false;
    return -angle_limit > dot / (dist_ic * point_distance(xf, xc, dim));
}

}  // namespace

namespace {

// The selection's own scratch, a few arrays of kMax entries, obtained
// before the candidate search's.
class RowSelector {
public:
    RowSelector(std::int32_t n, std::int32_t k_max)
        : count_(std::min<std::int64_t>(std::max<std::int32_t>(k_max, 0), std::int64_t{n} - 1)),
          slots_(static_cast<std::size_t>(std::max<std::int64_t>(count_, 1))),
          candidates_(try_scratch<std::int32_t>(slots_)),
          distances_(try_scratch<double>(slots_)),
          accepted_(try_scratch<bool>(slots_)),
          listed_(try_scratch<std::int64_t>(slots_)),
          where_(try_scratch<const double *>(slots_)) {}
    bool ok() const { return candidates_ && distances_ && accepted_ && listed_ && where_; }
    // Candidates per point: with kMax >= n the other n - 1 points, and the
    // rest of each row stays 0.
    std::int64_t count() const { return std::max<std::int64_t>(count_, 0); }

    // Rows first .. first + rows - 1 into neighbours[0 ..]; with
    // `in_tree_order`, the points at those steps of the finder's order
    // instead, each into its own row of the whole table.
    void run(CandidateSearch &finder, const double *points, const double *weights, std::int32_t n, std::int32_t dim,
             std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int64_t first, std::int64_t rows,
             bool in_tree_order, std::int32_t *neighbours);

private:
    std::int64_t count_;
    std::size_t slots_;
    Scratch<std::int32_t> candidates_;
    Scratch<double> distances_;
    Scratch<bool> accepted_;
    Scratch<std::int64_t> listed_;
    Scratch<const double *> where_;  // each candidate's coordinates
};

void RowSelector::run(CandidateSearch &finder, const double *points, const double *weights, std::int32_t n,
                      std::int32_t dim, std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int64_t first,
                      std::int64_t rows, bool in_tree_order, std::int32_t *neighbours) {
    if (n <= 0 || k_max <= 0 || rows <= 0) return;
    const std::int64_t dims = std::max<std::int32_t>(dim, 0);
    const std::int64_t width = k_max;
    const std::int64_t count = count_;
    // Positions below `untrimmed` are never trimmed. Positions below 0 do not
    // exist, so a negative kMin acts as 0.
    const std::int64_t untrimmed = std::max<std::int32_t>(k_min, 0);
    std::int32_t *candidates = candidates_.get();
    double *distances = distances_.get();
    bool *accepted = accepted_.get();
    std::int64_t *listed = listed_.get();
    const double **where = where_.get();

    // -0.0 >= 0 holds, so -0.0 selects the weight matrix; NaN selects the
    // distances.
    const bool by_weight = weights[0] >= 0.0;
    const double ratio_limit = by_weight ? 1.8 : 1.5;
    const bool limit_not_negative = angle_limit >= 0.0;

    // Rows are independent of each other; the finder picks their order,
    // and rows outside the range are passed over.
    const std::int64_t end = first + rows;
    for (std::int64_t step = in_tree_order ? first : 0; step < (in_tree_order ? end : n); ++step) {
        const std::int64_t i = finder.row_at(step);
        if (!in_tree_order && (i < first || i >= end)) continue;
        const double *xi = points + i * dims;
        std::int64_t listed_count = 0;
        if (count > 0) {
            finder.find(i, candidates, distances, where);
            // Each candidate is tested against every nearer one, rejected ones
            // included, nearest first; the first that rejects it settles it.
            for (std::int64_t l = 0; l < count; ++l) {
                const double *xf = where[l];
                bool keep = true;
                for (std::int64_t e = 0; e < l && keep; ++e) {
                    const double *xc = where[e];
                    if (rejects(xi, xc, xf, distances[e], dims, angle_limit, limit_not_negative)) keep = false;
                }
                accepted[l] = keep;
                if (keep) listed[listed_count++] = l;
            }
            // Rejected candidates come back nearest first until kMin are listed.
            if (listed_count < untrimmed)
                for (std::int64_t l = 0; l < count && listed_count < untrimmed; ++l)
                    if (!accepted[l]) listed[listed_count++] = l;
        }

        std::int64_t kept = listed_count;
        if (listed_count > untrimmed) {
            const auto measure = [&](std::int64_t l) {
                return by_weight ? weights[i * std::int64_t{n} + candidates[l]] : distances[l];
            };
            double sum = 0.0;
            for (std::int64_t p = 0; p < listed_count; ++p) sum += measure(listed[p]);
            const double mean = sum / static_cast<double>(listed_count);
            while (kept > untrimmed && measure(listed[kept - 1]) / mean >= ratio_limit) --kept;
        }

        std::int32_t *row = neighbours + (in_tree_order ? i : i - first) * width;
        for (std::int64_t p = 0; p < kept; ++p) row[p] = candidates[listed[p]] + 1;
        std::fill(row + kept, row + width, 0);
    }
}

}  // namespace

bool estimate_neighbour_rows(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                             std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int64_t first,
                             std::int64_t rows, std::int32_t *neighbours, CandidateMethod method) {
    if (n <= 0 || k_max <= 0 || rows <= 0) return true;
    RowSelector selector(n, k_max);
    if (!selector.ok()) return false;
    CandidateSearch finder(points, n, std::max<std::int32_t>(dim, 0), selector.count(), method);
    if (!finder.ok()) return false;
    selector.run(finder, points, weights, n, dim, k_min, k_max, angle_limit, first, rows, false, neighbours);
    return true;
}

std::int32_t index_neighbour_rows(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                                  std::int32_t k_min, std::int32_t k_max, double angle_limit, const double *index,
                                  double length, std::int32_t first, std::int32_t rows, bool in_index_order,
                                  std::int32_t *neighbours) {
    std::int32_t code = check_neighbour_rows(points, n, dim, k_min, k_max, angle_limit, first, rows);
    if (code != QUORVEX_STATUS_OK) return code;
    RowSelector selector(n, k_max);
    if (!selector.ok()) return QUORVEX_STATUS_OUT_OF_MEMORY;
    CandidateSearch finder(points, n, dim, selector.count());
    Scratch<std::uint64_t> seen = try_scratch_for_overwrite<std::uint64_t>(static_cast<std::size_t>(n / 64 + 1));
    if (!finder.ok() || !seen) return QUORVEX_STATUS_OUT_OF_MEMORY;
    IndexLayout layout{};
    code = check_index_header(n, dim, k_max, index, length, &layout);
    if (code == QUORVEX_STATUS_OK) code = check_sealed_index(points, layout, index, seen.get());
    if (code != QUORVEX_STATUS_OK) return code;
    if (layout.tree) finder.attach(index_tree(layout, index), false);
    selector.run(finder, points, weights, n, dim, k_min, k_max, angle_limit, first, rows, in_index_order, neighbours);
    return QUORVEX_STATUS_OK;
}

bool estimate_neighbours(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                         std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int32_t *neighbours,
                         CandidateMethod method) {
    return estimate_neighbour_rows(points, weights, n, dim, k_min, k_max, angle_limit, 0, n, neighbours, method);
}

std::int32_t check_neighbour_rows(const double *points, std::int32_t n, std::int32_t dim, std::int32_t k_min,
                                  std::int32_t k_max, double angle_limit, std::int32_t first, std::int32_t count) {
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    if (dim < 1) return QUORVEX_STATUS_DIMENSION;
    if (k_min < 0 || k_max < k_min || k_max > std::max(n - 1, 0)) return QUORVEX_STATUS_NEIGHBOUR_COUNTS;
    if (std::isnan(angle_limit)) return QUORVEX_STATUS_ANGLE;
    if (first < 0 || count < 0 || std::int64_t{first} + count > n) return QUORVEX_STATUS_ROW_RANGE;
    if (!all_finite(points, std::int64_t{n} * dim)) return QUORVEX_STATUS_POINT_NOT_FINITE;
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::cluster
