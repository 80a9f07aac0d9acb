// C edge of the adaptive neighbour selection.
#include "quorvex.h"

#include "cluster/neighbours/neighbours.h"
#include "scratch.h"

extern "C" {

// Both entry points unpack their pointer arguments and run the selection inside run_at_edge. This
// one fills all n rows without checking its input, while the ranged one validates first and
// reports through status.
QUORVEX_API void estimK_RML(const double *points, const double *weights, const int32_t *n, const int32_t *dim,
                            const int32_t *kMin, const int32_t *kMax, const double *angleLimit,
                            int32_t *neighbours) noexcept {
    quorvex::run_at_edge([&] {
        quorvex::cluster::estimate_neighbours(points, weights, *n, *dim, *kMin, *kMax, *angleLimit, neighbours);
    });
}

QUORVEX_API void estimK_RML_rows(const double *points, const double *weights, const int32_t *n, const int32_t *dim,
                                 const int32_t *kMin, const int32_t *kMax, const double *angleLimit,
                                 const int32_t *first, const int32_t *count, int32_t *neighbours,
                                 int32_t *status) noexcept {
    // Set before the body runs, so status still reads out of memory if the body ends before the
    // checks assign a code.
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        code = quorvex::cluster::check_neighbour_rows(points, *n, *dim, *kMin, *kMax, *angleLimit, *first, *count);
        // Short-circuiting keeps neighbours untouched when a check fails: n = 10, first = 8, count
        // = 3 gives 11 > 10, so only the row-range code comes back.
        if (code == QUORVEX_STATUS_OK &&
            !quorvex::cluster::estimate_neighbour_rows(points, weights, *n, *dim, *kMin, *kMax, *angleLimit, *first,
                                                       *count, neighbours))
            code = QUORVEX_STATUS_OUT_OF_MEMORY;
    });
    *status = code;
}

}  // extern "C"
