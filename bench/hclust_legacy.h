// The clustering core before score groups and incremental sums, for the
// benchmark only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvex::cluster::legacy {

bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                 std::uint32_t seed, std::vector<std::pair<std::int32_t, std::int32_t>> *merges = nullptr);

}  // namespace quorvex::cluster::legacy
