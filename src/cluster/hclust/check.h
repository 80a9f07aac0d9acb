// The self-check of the randomised clustering, which the tests ask for
// through the probe.
#pragma once

#include "cluster/hclust/clusters.h"
#include "cluster/hclust/incremental_sums.h"
#include "cluster/hclust/pair_index.h"
#include "cluster/hclust/storage.h"

#include <cstdint>

namespace quorvex::cluster {

// Disagreements of the structures with the scores recomputed from W in
// member order: a pair's candidacy and group, its range around its
// member-order sum, whether it is marked, row bounds below a value, and
// the group counts.
std::int64_t count_faults(const PairStorage &storage, const Clusters &clusters, const PairIndex &index,
                          const IncrementalSums &sums);

}  // namespace quorvex::cluster
