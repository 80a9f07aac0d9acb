// Randomised agglomerative clustering of a distance matrix with a
// missing-distance marker.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvex::cluster {

// One merge: cluster `from` joined cluster `into` (into < from), both named by
// their representative, the lowest point.
struct Merge {
    std::int32_t into;
    std::int32_t from;
    bool operator==(const Merge &) const = default;
};

// Clusters the n x n `distances` with draws seeded by `seed` and adds the
// histogram of the final cluster sizes to size_counts[0..n-1]. When `merges`
// is given, every merge is appended to it in order. Returns false, with
// size_counts untouched, when scratch storage cannot be obtained.
bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                 std::uint32_t seed, std::vector<Merge> *merges = nullptr);

}  // namespace quorvex::cluster
