#include "cluster/neighbours/quick_sort.h"

#include <utility>

namespace quorvex::cluster {

std::int64_t partition_range(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi) {
    if (hi <= lo) return lo;
    const double pivot = keys[lo];
    std::int64_t i = lo - 1;
    std::int64_t j = hi + 1;
    for (;;) {
        // Each scan stops where the other one's stop condition failed (or at
        // the pivot itself), so neither leaves lo..hi even with NaN keys.
        do --j;
        while (keys[j] > pivot);
        do ++i;
        while (keys[i] < pivot);
        if (i >= j) return j;
        std::swap(keys[i], keys[j]);
        std::swap(companions[i], companions[j]);
    }
}

void quick_sort_prefix(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi, std::int64_t limit) {
    // The first key is the pivot, so a descending range leaves one side all
    // but one element at every level. Recursing into the smaller side and
    // looping on the larger keeps the depth O(log n) (recursing always into
    // the left side overflowed the stack on long ranges); the two sides are
    // sorted independently, so the arrangement does not depend on which one
    // goes first.
    while (lo < hi && lo < limit) {
        const std::int64_t p = partition_range(keys, companions, lo, hi);
        if (p - lo < hi - p) {
            quick_sort_prefix(keys, companions, lo, p, limit);
            lo = p + 1;
        } else {
            quick_sort_prefix(keys, companions, p + 1, hi, limit);
            hi = p;
        }
    }
}

void quick_sort(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi) {
    quick_sort_prefix(keys, companions, lo, hi, hi + 1);
}

}  // namespace quorvex::cluster
