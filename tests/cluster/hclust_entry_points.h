// The clustering's entry points as one table, for the properties that every
// one of them must have: the core, rand_hclust (seeded from the clock),
// rand_hclust_seeded, and the two exports with a status, the condensed one
// handed the pairs of the same symmetric matrix.
#pragma once

#include "cluster/hclust/hclust.h"
#include "quorvex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::cluster::entry_points {

// Clusters the symmetric n x n `square` (nothing is read for n <= 0) into
// counts; `seed` is ignored where `seeded` is false.
using Call = void (*)(const std::vector<double> &square, std::int32_t n, double missing, std::int32_t *counts,
                      std::int32_t seed);

struct EntryPoint {
    const char *name;
    bool seeded;  // the result depends on the input and the seed alone
    Call call;
};

inline std::vector<double> pairs_of(const std::vector<double> &square, std::int32_t n) {
    std::vector<double> pairs;
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t b = a + 1; b < n; ++b)
            pairs.push_back(square[static_cast<std::size_t>(a) * static_cast<std::size_t>(n) + b]);
    return pairs;
}

inline const double *data_or_null(const std::vector<double> &v) { return v.empty() ? nullptr : v.data(); }

inline const EntryPoint kEntryPoints[] = {
    {"core", true,
     [](const std::vector<double> &d, std::int32_t n, double missing, std::int32_t *counts, std::int32_t seed) {
         rand_hclust(data_or_null(d), n, missing, counts, static_cast<std::uint32_t>(seed));
     }},
    {"rand_hclust", false,
     [](const std::vector<double> &d, std::int32_t n, double missing, std::int32_t *counts, std::int32_t) {
         ::rand_hclust(data_or_null(d), &n, &missing, counts);
     }},
    {"rand_hclust_seeded", true,
     [](const std::vector<double> &d, std::int32_t n, double missing, std::int32_t *counts, std::int32_t seed) {
         rand_hclust_seeded(data_or_null(d), &n, &missing, counts, &seed);
     }},
    {"rand_hclust_seeded_status", true,
     [](const std::vector<double> &d, std::int32_t n, double missing, std::int32_t *counts, std::int32_t seed) {
         std::int32_t status = -1;
         rand_hclust_seeded_status(data_or_null(d), &n, &missing, counts, &seed, &status);
     }},
    {"rand_hclust_condensed", true,
     [](const std::vector<double> &d, std::int32_t n, double missing, std::int32_t *counts, std::int32_t seed) {
         const std::vector<double> pairs = pairs_of(d, n);
         std::int32_t status = -1;
         rand_hclust_condensed(data_or_null(pairs), &n, &missing, counts, &seed, &status);
     }},
};

}  // namespace quorvex::cluster::entry_points
