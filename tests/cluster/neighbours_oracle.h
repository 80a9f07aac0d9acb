// Plain transcription of the adaptive neighbour selection with its full
// n x n scratch matrices: distances D, sort keys T and orders, the point
// itself keyed maxD + 1.0, rows sorted by the plain quicksort. Two decided
// behaviours outside the stated limits are built in so that the comparison
// can cover them: with kMax >= n only the first n - 1 positions of a row are
// candidates (the rest stays 0), and trimming never goes below position 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "cluster/quick_sort_oracle.h"

namespace quorvex::oracle {

// Computes reference rows in three passes over each point's distance-sorted candidates: accept by
// angle, refill up to kMin from the rejected ones, then trim far entries. Rows hold 1-based
// indices padded with 0, while order, accepted and examined are 0-based. D must stay unsorted,
// since the later passes look distances up by point index; only T is sorted, together with order.
inline void estimK_RML(const double *points, const double *weights, const std::int32_t *n_in,
                       const std::int32_t *dim_in, const std::int32_t *kMin_in, const std::int32_t *kMax_in,
                       const double *angleLimit_in, std::int32_t *neighbours) {
    // 64-bit so that n * n and the row offsets do not overflow: 46341 squared already exceeds the
    // 32-bit range.
    const std::int64_t n = *n_in, dim = *dim_in, kMin = *kMin_in, kMax = *kMax_in;
    const double angleLimit = *angleLimit_in;
    if (kMax <= 0 || n <= 0) return;
    std::vector<double> D(n * n), T(n * n);
    std::vector<std::int32_t> order(n * n);
    std::vector<std::int32_t> accepted(kMax), examined(kMax);
    const double *x = points;

    double maxD = 0;
    for (std::int64_t i = 0; i + 1 < n; ++i)
        for (std::int64_t j = i + 1; j < n; ++j) {
            double sum = 0.0;
            for (std::int64_t k = 0; k < dim; ++k)
                sum += (x[i * dim + k] - x[j * dim + k]) * (x[i * dim + k] - x[j * dim + k]);
            const double d = std::sqrt(sum);
            D[i * n + j] = D[j * n + i] = T[i * n + j] = T[j * n + i] = d;
            if (d > maxD) maxD = d;
        }
    for (std::int64_t i = 0; i < n; ++i) {
        for (std::int64_t j = 0; j < n; ++j) order[i * n + j] = static_cast<std::int32_t>(j);
        // Puts the point itself last, behind duplicates at distance 0. For points 0, 1, 3 on a
        // line, row 0 has keys 4, 1, 3 and the order becomes 1, 2, 0.
        T[i * n + i] = maxD + 1.0;
        quickSort(T.data() + i * n, order.data() + i * n, 0, n - 1);
    }

    const std::int64_t K = kMax < n ? kMax : n - 1;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t *row = neighbours + i * kMax;
        for (std::int64_t l = K; l < kMax; ++l) row[l] = 0;
        std::int64_t count = 0;
        if (K > 0) {
            for (std::int64_t l = 0; l < K; ++l) accepted[l] = examined[l] = -1;
            for (std::int64_t l = 0; l < K; ++l) {
                const std::int32_t f = order[i * n + l];
                bool accept = true;
                if (l > 0) {
                    for (std::int64_t e = 0; e < l; ++e) {
                        const std::int32_t c = examined[e];
                        double dot = +0.0;
                        for (std::int64_t k = 0; k < dim; ++k)
                            dot += (x[i * dim + k] - x[c * dim + k]) * (x[f * dim + k] - x[c * dim + k]);
                        // Cosine of the angle at c between i and f. For i = 0, c = 1, f = 3 it is
                        // -2 / (1 * 2) = -1, so a limit of 0 rejects f. If c coincides with i or
                        // f, 0 / 0 gives NaN, the test below is false and c does not reject f.
                        const double cosTheta = dot / (D[i * n + c] * D[f * n + c]);
                        if (-angleLimit > cosTheta) {
                            accept = false;
                            break;
                        }
                    }
                }
                // Cleared before the write below: count never exceeds l, so no accepted entry is
                // lost.
                row[l] = 0;
                if (accept) {
                    accepted[count] = f;
                    row[count] = f + 1;
                    count += 1;
                }
                // Rejected candidates are recorded too, so they can still rule out later ones.
                examined[l] = f;
            }
        }
        // Appends the nearest rejected candidates after the accepted ones, so the row may no
        // longer be in distance order. Unused accepted slots hold -1 and match no candidate.
        if (count < kMin && K > 0) {
            for (std::int64_t l = 0; l < K; ++l) {
                const std::int32_t f = order[i * n + l];
                bool was_accepted = false;
                for (std::int64_t a = 0; a < K; ++a)
                    if (accepted[a] == f) was_accepted = true;
                if (!was_accepted) {
                    row[count] = f + 1;
                    count += 1;
                    if (count == kMin) break;
                }
            }
        }
        const bool byWeight = weights[0] >= 0;
        const double limit = byWeight ? 1.8 : 1.5;
        const auto m = [&](std::int32_t g) { return byWeight ? weights[i * n + g] : D[i * n + g]; };
        if (count > kMin) {
            double sum = 0;
            for (std::int64_t p = 0; p < count; ++p) sum += m(row[p] - 1);
            const double mean = sum / count;
            // The mean stays that of the untrimmed row, and the first entry under the limit ends
            // the trimming. Distances 1, 1, 4 with kMin = 1 have mean 2: 4 / 2 reaches 1.5 and is
            // dropped, 1 / 2 stops the loop.
            for (std::int64_t p = count - 1; p >= kMin && p >= 0; --p) {
                if (m(row[p] - 1) / mean >= limit)
                    row[p] = 0;
                else
                    break;
            }
        }
    }
}

}  // namespace quorvex::oracle
