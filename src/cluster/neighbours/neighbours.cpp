#include "cluster/neighbours/neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "quorvex.h"

#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/nearest_candidates.h"
#include "scratch.h"

namespace quorvex::cluster {

namespace {

// Cosine of the angle at c in the triangle i, c, f, from c's distances to i
// and to f. The dot product starts at +0.0 and adds one coordinate at a time;
// the distances are multiplied first and divided once. Coinciding points
// give 0/0 = NaN, which rejects nothing.
double cosine_at(const double *xi, const double *xc, const double *xf, double dist_ic, std::int64_t dim) {
    double dot = 0.0;
    for (std::int64_t k = 0; k < dim; ++k) dot += (xi[k] - xc[k]) * (xf[k] - xc[k]);
    return dot / (dist_ic * point_distance(xf, xc, dim));
}

}  // namespace

bool estimate_neighbour_rows(const double *points, const double *weights, std::int32_t n, std::int32_t dim,
                             std::int32_t k_min, std::int32_t k_max, double angle_limit, std::int64_t first,
                             std::int64_t rows, std::int32_t *neighbours, CandidateMethod method) {
    if (n <= 0 || k_max <= 0 || rows <= 0) return true;
    const std::int64_t dims = std::max<std::int32_t>(dim, 0);
    const std::int64_t width = k_max;
    // With kMax >= n the candidates are the other n - 1 points and the rest
    // of each row stays 0.
    const std::int64_t count = std::min<std::int64_t>(width, std::int64_t{n} - 1);
    // Positions below `untrimmed` are never trimmed. Positions below 0 do not
    // exist, so a negative kMin acts as 0.
    const std::int64_t untrimmed = std::max<std::int32_t>(k_min, 0);

    const std::size_t slots = static_cast<std::size_t>(std::max<std::int64_t>(count, 1));
    Scratch<std::int32_t> candidates = try_scratch<std::int32_t>(slots);
    Scratch<double> distances = try_scratch<double>(slots);
    Scratch<bool> accepted = try_scratch<bool>(slots);
    Scratch<std::int64_t> listed = try_scratch<std::int64_t>(slots);
    if (!candidates || !distances || !accepted || !listed) return false;
    CandidateSearch finder(points, n, dims, std::max<std::int64_t>(count, 0), method);
    if (!finder.ok()) return false;

    // -0.0 >= 0 holds, so -0.0 selects the weight matrix; NaN selects the
    // distances.
    const bool by_weight = weights[0] >= 0.0;
    const double ratio_limit = by_weight ? 1.8 : 1.5;

    // Rows are independent of each other; the finder picks their order,
    // and rows outside the range are passed over.
    const std::int64_t end = first + rows;
    for (std::int64_t step = 0; step < n; ++step) {
        const std::int64_t i = finder.row_at(step);
        if (i < first || i >= end) continue;
        const double *xi = points + i * dims;
        std::int64_t listed_count = 0;
        if (count > 0) {
            finder.find(i, candidates.get(), distances.get());
            // Each candidate is tested against every nearer one, rejected ones
            // included, nearest first; the first that rejects it settles it.
            for (std::int64_t l = 0; l < count; ++l) {
                const double *xf = points + std::int64_t{candidates[l]} * dims;
                bool keep = true;
                for (std::int64_t e = 0; e < l && keep; ++e) {
                    const double *xc = points + std::int64_t{candidates[e]} * dims;
                    if (-angle_limit > cosine_at(xi, xc, xf, distances[e], dims)) keep = false;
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

        std::int32_t *row = neighbours + (i - first) * width;
        for (std::int64_t p = 0; p < kept; ++p) row[p] = candidates[listed[p]] + 1;
        std::fill(row + kept, row + width, 0);
    }
    return true;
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
    const std::int64_t cells = std::int64_t{n} * dim;
    for (std::int64_t c = 0; c < cells; ++c)
        if (!std::isfinite(points[c])) return QUORVEX_STATUS_POINT_NOT_FINITE;
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::cluster
