// C edge of the adaptive neighbour selection.
#include "quorvex.h"

#include "cluster/neighbours/neighbours.h"
#include "scratch.h"

extern "C" {

QUORVEX_API void estimK_RML(const double *points, const double *weights, const int32_t *n, const int32_t *dim,
                            const int32_t *kMin, const int32_t *kMax, const double *angleLimit,
                            int32_t *neighbours) noexcept {
    quorvex::run_at_edge([&] {
        quorvex::cluster::estimate_neighbours(points, weights, *n, *dim, *kMin, *kMax, *angleLimit, neighbours);
    });
}

}  // extern "C"
