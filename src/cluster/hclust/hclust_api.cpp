// C edge of the randomised clustering.
#include "quorvex.h"

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/hclust.h"
#include "scratch.h"

#include <cstdint>

namespace {

// The host's int32 seed is taken bit for bit (two's complement), so that
// rand_hclust's clock seed, handed to a host as an int32, names the same run.
void cluster_at_edge(const double *distances, const int32_t *n, const double *missing, int32_t *sizeCounts,
                     int32_t seed) noexcept {
    quorvex::run_at_edge(
        [&] { quorvex::cluster::rand_hclust(distances, *n, *missing, sizeCounts, static_cast<std::uint32_t>(seed)); });
}

// The largest n whose n * n stays below 2^31, the limit that the header
// states for every clustering export.
constexpr std::int32_t kLargestPoints = 46340;
static_assert(std::int64_t{kLargestPoints} * kLargestPoints < (std::int64_t{1} << 31) &&
              std::int64_t{kLargestPoints + 1} * (kLargestPoints + 1) >= (std::int64_t{1} << 31));

// The exports with a status: the limits first, then the clustering, whose
// only failure is scratch storage (an exception counts as one).
void cluster_with_status(const quorvex::cluster::Distances &distances, double missing, int32_t *sizeCounts,
                         int32_t seed, int32_t *status) noexcept {
    if (distances.n() < 0) {
        *status = QUORVEX_STATUS_NEGATIVE_N;
        return;
    }
    if (distances.n() > kLargestPoints) {
        *status = QUORVEX_STATUS_TOO_LARGE;
        return;
    }
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        if (quorvex::cluster::rand_hclust(distances, missing, sizeCounts, static_cast<std::uint32_t>(seed), {}))
            code = QUORVEX_STATUS_OK;
    });
    *status = code;
}

}  // namespace

extern "C" {

QUORVEX_API void rand_hclust_seeded(const double *distances, const int32_t *n, const double *missing,
                                    int32_t *sizeCounts, const int32_t *seed) noexcept {
    cluster_at_edge(distances, n, missing, sizeCounts, *seed);
}

QUORVEX_API void rand_hclust(const double *distances, const int32_t *n, const double *missing,
                             int32_t *sizeCounts) noexcept {
    cluster_at_edge(distances, n, missing, sizeCounts, static_cast<int32_t>(quorvex::cluster::seed_from_clock()));
}

QUORVEX_API void rand_hclust_condensed(const double *distances, const int32_t *n, const double *missing,
                                       int32_t *sizeCounts, const int32_t *seed, int32_t *status) noexcept {
    cluster_with_status(quorvex::cluster::Distances::condensed(distances, *n), *missing, sizeCounts, *seed, status);
}

QUORVEX_API void rand_hclust_seeded_status(const double *distances, const int32_t *n, const double *missing,
                                           int32_t *sizeCounts, const int32_t *seed, int32_t *status) noexcept {
    cluster_with_status(quorvex::cluster::Distances::square(distances, *n), *missing, sizeCounts, *seed, status);
}

}  // extern "C"
