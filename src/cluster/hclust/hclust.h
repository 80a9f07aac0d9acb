// Randomised agglomerative clustering of a distance matrix with a
// missing-distance marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quorvex::cluster {

// One merge: cluster `from` joined cluster `into` (into < from), both named by
// their representative, the lowest point.
struct Merge {
    std::int32_t into;
    std::int32_t from;
    bool operator==(const Merge &) const = default;
};

// A pair of a pass that may merge (score above 0), with its weight: the
// number of draws y in 0..32767 whose threshold it reaches.
struct Candidate {
    std::int32_t e;
    std::int32_t f;
    std::int32_t weight;
    bool operator==(const Candidate &) const = default;
};

// What the tests watch and steer. `merges` receives every merge in order;
// after `merge_limit` merges (when not negative) the clustering stops and
// the histogram is that of the clusters so far. `choose`, when set, is
// called once per pass with the pass's candidates in double-loop order and
// returns the index of the one to merge, in place of the random draw; a
// candidate's weight is -1 when its score is not positive, which the core
// must never offer. With `faults`, the core checks its own structures against
// a recomputation from its working distances before every pass and at the
// end, and adds the number of disagreements to *faults.
struct Probe {
    std::vector<Merge> *merges = nullptr;
    std::int64_t merge_limit = -1;
    std::function<std::size_t(const std::vector<Candidate> &)> choose;
    std::int64_t *faults = nullptr;
    // Set to whether the call left incremental sums for exact ones.
    bool *left_incremental = nullptr;
};

// Clusters the n x n `distances` with draws seeded by `seed` and adds the
// histogram of the final cluster sizes to size_counts[0..n-1]. Returns false,
// with size_counts untouched, when scratch storage cannot be obtained.
bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                 std::uint32_t seed, const Probe &probe);

// The same, every merge appended to *merges when given.
inline bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                        std::uint32_t seed, std::vector<Merge> *merges = nullptr) {
    Probe probe;
    probe.merges = merges;
    return rand_hclust(distances, n, missing, size_counts, seed, probe);
}

}  // namespace quorvex::cluster
