// C edges of the index-carrying sort.
#include "quorvex.h"

#include "cluster/neighbours/quick_sort.h"

extern "C" {

QUORVEX_API int32_t partitionner(double *keys, int32_t *companions, int32_t lo, int32_t hi) noexcept {
    // The split equals lo or lies between lo and hi, both 32-bit values, so narrowing it back
    // loses nothing.
    return static_cast<int32_t>(quorvex::cluster::partition_range(keys, companions, lo, hi));
}

QUORVEX_API void quickSort(double *keys, int32_t *companions, int32_t lo, int32_t hi) noexcept {
    quorvex::cluster::quick_sort(keys, companions, lo, hi);
}

}  // extern "C"
