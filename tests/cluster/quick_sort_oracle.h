// Plain transcription of the index-carrying quicksort: Hoare partition with
// the first key as pivot, recursion into the left part and a loop on the
// right part, exactly as defined (its recursion depth grows with the range
// on descending keys).
#pragma once

#include <cstdint>
#include <utility>

namespace quorvex::oracle {

inline std::int64_t partitionner(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi) {
    const double pivot = keys[lo];
    std::int64_t i = lo - 1;
    std::int64_t j = hi + 1;
    for (;;) {
        j = j - 1;
        while (keys[j] > pivot) j = j - 1;
        i = i + 1;
        while (keys[i] < pivot) i = i + 1;
        if (i >= j) return j;
        std::swap(keys[i], keys[j]);
        std::swap(companions[i], companions[j]);
    }
}

inline void quickSort(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi) {
    while (lo < hi) {
        const std::int64_t p = partitionner(keys, companions, lo, hi);
        quickSort(keys, companions, lo, p);
        lo = p + 1;
    }
}

}  // namespace quorvex::oracle
