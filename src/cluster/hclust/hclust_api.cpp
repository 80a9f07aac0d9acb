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

}  // extern "C"
