// Randomised agglomerative clustering of a distance matrix with a
// missing-distance marker: the score, the member order and the draw are those
// that quorvex.h states for rand_hclust_seeded; this core gives the same
// merges as a plain transcription of them (tests/cluster/hclust_oracle.h)
// without rescoring every pair in every pass.
//
// The map. Each piece, the state it owns, what holds between passes, and
// what checks it. count_faults (check.h) recomputes every active pair's
// score from W in member order and compares the structures with it; the
// tests ask for it before every pass (Probe::faults), and the sanitizer and
// fuzz builds run it after every merge of a call of up to 64 points.
//
//   Clustering (hclust.cpp)        the passes: best score, draw, merge; owns
//                                  the pieces below. Between passes every
//                                  invariant below holds.
//   PairSlots (pair_slots.h)       no state: the slot of the points e < f, in
//                                  double-loop order, so that the candidates
//                                  read in slot order come in the order the
//                                  transcription lists them. Checked by the
//                                  oracle tests, which compare the offers.
//   Clusters (clusters.h)          member lists, sizes, active flags and the
//                                  active list. Each active cluster's list
//                                  starts at its representative and holds its
//                                  size of points in member order; the active
//                                  list ascends. QUORVEX_BOUND in for_members
//                                  and join; count_faults reads the lists.
//   Distances (distances.h)        no state: the caller's distances, the
//                                  n x n matrix or the condensed pairs.
//   PairStorage (storage.h)        W and each active pair's stored value:
//                                  one n x n array in the symmetric or the
//                                  target layout, or one cell per pair beside
//                                  the caller's condensed pairs in the compact
//                                  layout (W where a target is involved, else
//                                  the caller's; sums at their keepers'
//                                  cells). w(a, b) is W; the stored value is
//                                  the pair's sum (symmetric, compact) or its
//                                  exact score (target; the distance for two
//                                  singletons). count_faults reads w() and
//                                  the stored values.
//   IncrementalSums                whether they are on (chosen at the start,
//   (incremental_sums.h)           left at most once); per slot whether the
//                                  pair is marked and whether its stored sum
//                                  is exact. While on, an unmarked pair's
//                                  stored sum is within sum_bound of its
//                                  member-order sum, so the score's range
//                                  holds the exact score. count_faults:
//                                  marked bits, ranges.
//   Rescore (rescore.h)            scratch only: every pair of one cluster
//                                  scored exactly, in member order (target
//                                  layout). Checked by the oracle tests.
//   ScoreGroups (score_groups.h)   per group and row the number of slots in
//                                  the group, their totals, and each row's
//                                  candidates; the codes of the opened
//                                  groups. They equal a recount of the
//                                  slots' groups; count_faults recounts.
//   RowBounds (row_bounds.h)       per row a bound, its partner, loose. The
//                                  bound is at least every value of the row;
//                                  unless the row is loose it is the value of
//                                  its partner's slot, exact once settled.
//                                  count_faults compares.
//   PairIndex (pair_index.h)       each slot's group as a code (its place
//                                  among the opened groups), a byte per slot
//                                  until more than 255 groups open, then 16
//                                  bits; 8 x 8 slots to a tile, so that walks
//                                  down a column share cache lines. With the
//                                  ScoreGroups and RowBounds it keeps up. A
//                                  slot's group is group_of(its value), kNone
//                                  when a cluster of it is gone. count_faults
//                                  compares.
//   PairDraw (draw.h)              per pass, the groups a try may accept; the
//                                  pair is drawn with the distribution that
//                                  quorvex.h states. Checked by the
//                                  distribution tests (exact enumeration).
//   draw_generator.h               the call's generator, uniform draws below a
//                                  bound, and acceptance_weight, checked
//                                  against the transcription's count.
//   huge_pages.h                   LargeScratch, the n x n arrays.
//   hclust_api.cpp                 the C edge: the seed, no exception out.
//
// The words, one for each idea, in the code, the tests and the oracle:
//   representative  a cluster's lowest point, which names it.
//   member order    the order of a cluster's members, in which sums run.
//   active list     the representatives of the clusters still there.
//   pair            two active clusters e < f; partner: the other cluster
//                   of a pair, seen from a merged cluster.
//   slot            the number of a pair of points e < f; row e: the slots
//                   (e, f > e).
//   W               the working distances; the marker: the caller's missing
//                   value (-inf in the symmetric layout).
//   marked          a pair whose block of W (every W(a, b), a a member of
//                   e, b of f) holds the marker; it scores 0.
//   score           quorvex.h's; exact: equal to it, a sum in member order.
//   range           where a score lies, from an incremental sum; settled:
//                   a range of one value.
//   value           what a slot holds: the score where it is positive (the
//                   upper end of its range, with incremental sums), else 0.
//   candidate       a pair of positive value.
//   group           the binary exponent of a value (ScoreGroups::Group);
//                   kNone, no candidate; opened: a group whose counts exist;
//                   code: what a slot holds for its group, 0 for kNone.
//   acceptance weight
//                   the number of y in 0..32767 whose threshold a score
//                   reaches; a group's weight bound: no member's weight
//                   is higher.
//   target          a point that a cluster has merged into (target and
//                   compact layouts).
//   keeper          a member of an active cluster that is no target, whose
//                   cells hold the cluster's sums (compact layout).
#pragma once

#include "cluster/hclust/distances.h"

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

// Clusters the distances, square or condensed, with draws seeded by `seed`
// and adds the histogram of the final cluster sizes to size_counts[0..n-1].
// Both forms of the same pairs give the same merges, bit for bit. Returns
// false, with size_counts untouched, when scratch storage cannot be obtained.
bool rand_hclust(const Distances &distances, double missing, std::int32_t *size_counts, std::uint32_t seed,
                 const Probe &probe);

// Clusters the n x n `distances` with draws seeded by `seed` and adds the
// histogram of the final cluster sizes to size_counts[0..n-1]. Returns false,
// with size_counts untouched, when scratch storage cannot be obtained.
bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts, std::uint32_t seed,
                 const Probe &probe);

// The same, every merge appended to *merges when given.
inline bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                        std::uint32_t seed, std::vector<Merge> *merges = nullptr) {
    Probe probe;
    probe.merges = merges;
    return rand_hclust(distances, n, missing, size_counts, seed, probe);
}

}  // namespace quorvex::cluster
