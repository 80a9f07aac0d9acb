// Quicksort of a range of real keys that carries a companion vector of
// integers through every exchange.
#pragma once

#include <cstdint>

namespace quorvex::cluster {

// Hoare partition of keys[lo..hi] around keys[lo]; returns the split p
// (lo <= p < hi when lo < hi, p = lo when lo >= hi). Both scans stop on keys
// equal to the pivot and on NaN keys, which fixes the order that equal keys
// end in: callers reproduce results through it.
std::int64_t partition_range(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi);

// Sorts keys[lo..hi] by repeated partition_range.
void quick_sort(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi);

// As quick_sort, but leaves alone every subrange that lies wholly at
// positions >= limit: positions below limit end exactly as a full sort
// leaves them, the rest hold the remaining keys in some order.
void quick_sort_prefix(double *keys, std::int32_t *companions, std::int64_t lo, std::int64_t hi, std::int64_t limit);

}  // namespace quorvex::cluster
