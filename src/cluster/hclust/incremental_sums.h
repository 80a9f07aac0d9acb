// Incremental sums of the randomised clustering: on bit-symmetric input the
// storage holds each pair's raw sum, updated by every merge instead of
// recomputed, and a pair's score is known as a range around the member-order
// one, made exact where a decision needs it.
#pragma once

#include "cluster/hclust/clusters.h"
#include "cluster/hclust/distances.h"
#include "cluster/hclust/pair_slots.h"
#include "cluster/hclust/storage.h"
#include "scratch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

// Per slot, one bit for a marked pair and one for a stored sum that is the
// member-order one. The storage is in its symmetric layout while they are
// on. Without incremental sums (never chosen, or left) every
// stored value is the exact score, and the reads below take it as it is.
class IncrementalSums {
public:
    IncrementalSums(PairStorage &storage, const Clusters &clusters, std::int64_t n)
        : storage_(storage), clusters_(clusters), slots_(n) {}

    // Chooses the path for the n x n distances and marks the pairs that
    // are marked; false when storage cannot be obtained.
    bool init(const Distances &distances, double missing);

    bool on() const { return on_; }
    // Whether any distance is the marker; known where on().
    bool markers() const { return markers_; }
    // From here on every pair's stored value is its exact score.
    void leave() { on_ = false; }

    // Exact recomputation is counted from one merge to the next against
    // what rescoring the merged cluster (now of `merged_size` points) would
    // have cost; past that the call is better off leaving.
    // Rescoring reads merged_size W per point; kMergeOverhead points' worth
    // stands for the rest of a merge's work (the partners' index updates).
    static constexpr std::int64_t kMergeOverhead = 16;
    void start_merge(std::int64_t merged_size) {
        work_ = 0;
        budget_ = (kMergeOverhead + merged_size) * storage_.n();
    }
    void charge(std::int64_t work) { work_ += work; }
    bool over_budget() const { return work_ > budget_; }

    bool marked(std::int64_t e, std::int64_t f) const { return marked_slot(slots_.slot(e, f)); }

    // The range of the pair's score from its stored sum: [lo, hi] holds
    // the member-order sum, and the score falls as the sum grows, each
    // rounding being monotone. Empty (lo > hi) when the sum's sign is open.
    void score_range(std::int64_t e, std::int64_t f, double &lo, double &hi) const {
        const double t = storage_.pair(e, f);
        if (sum_exact(e, f)) {
            lo = hi = score_of(0.0 + t, e, f);
            return;
        }
        const double bound = widened_bound(e, f, t);
        const double sum_lo = t - bound;
        const double sum_hi = t + bound;
        if (sum_hi < 0.0) {
            lo = hi = -1.0;  // every sum in range scores below 0
        } else if (sum_lo > 0.0) {
            lo = score_of(sum_hi, e, f);
            hi = score_of(sum_lo, e, f);
        } else {
            lo = 1.0;
            hi = 0.0;
        }
    }

    // The upper end of the pair's range, which is settled.
    double upper(std::int64_t e, std::int64_t f) const {
        double lo = 0.0, hi = 0.0;
        score_range(e, f, lo, hi);
        return hi;
    }

    bool settled(std::int64_t e, std::int64_t f) const {
        double lo = 0.0, hi = 0.0;
        score_range(e, f, lo, hi);
        return lo == hi;
    }

    // The stored sum becomes the member-order one.
    void make_exact(std::int64_t e, std::int64_t f);

    // The pair's slot value, its sum made exact when the range leaves open
    // whether it is a candidate or its group.
    double classify(std::int64_t e, std::int64_t f);

    // Whether the drawn candidate (g, f) takes draw r (0 <= r < its group's
    // bound): r below its weight.
    bool accepts(std::int64_t g, std::int64_t f, std::int32_t r, double best);

    // The score of the active pair e < f as quorvex.h states it, its sum
    // in member order.
    double exact_score(std::int64_t e, std::int64_t f) const;

    // The sums of g's pairs after f joined g (W merged, members joined),
    // for each of the `count` active clusters h in `active` other than g:
    // the two old sums plus the change of row g over h's members.
    // value[h] becomes what the indexes are to hold for the pair.
    void update(std::int64_t g, std::int64_t f, const std::int32_t *active, std::int32_t count, double *value);

private:
    // The steps of update() for the pair of g and h: whether it is marked,
    // now recorded; its new sum, stored, when it is not.
    bool update_marked(const PairSlots::Rows &rows, std::int64_t h);
    double update_sum(const PairSlots::Rows &rows, std::int64_t h);

    // What the indexes hold for the pair of g and h whose new sum is t.
    double updated_value(std::int64_t g, std::int64_t h, double t);

    // widened_part(size of g, b) for the partner sizes b = 1 .. kSizes,
    // formed once per merge: partners' sizes repeat, and each bound is a
    // chain of products that the classification would wait on. The same
    // operations give the same bits.
    static constexpr std::int64_t kSizes = 32;
    void tabulate_parts(std::int64_t g) {
        for (std::int64_t b = 1; b <= kSizes; ++b) widened_parts_[b] = widened_part(clusters_.size(g), b);
    }
    // widened_part for the pair of g, tabulated, and h.
    double widened_part_with(std::int64_t g, std::int64_t h) const {
        const std::int64_t b = clusters_.size(h);
        return b <= kSizes ? widened_parts_[b] : widened_part(clusters_.size(g), b);
    }

    // The marked bits exist once a marker is found: without markers none
    // of their pages is touched.
    bool marked_slot(std::int64_t slot) const { return marked_ && bit(marked_, slot); }
    static bool bit(const Scratch<std::uint64_t> &bits, std::int64_t slot) {
        return (bits[static_cast<std::size_t>(slot) / 64] >> (static_cast<std::size_t>(slot) % 64) & 1u) != 0;
    }
    static void put_bit(Scratch<std::uint64_t> &bits, std::int64_t slot, bool on) {
        const std::uint64_t mask = std::uint64_t{1} << (static_cast<std::size_t>(slot) % 64);
        std::uint64_t &word = bits[static_cast<std::size_t>(slot) / 64];
        word = on ? word | mask : word & ~mask;
    }

    // Chooses the path; marks the marked pairs when it is this one.
    void choose_path(const Distances &distances, double missing);
    struct RowFacts {
        bool finite = true;    // every distance but the markers
        bool integers = true;  // likewise
        bool markers = false;  // any distance is the marker
        double largest = 0.0;  // the largest |distance|, markers aside, where finite
    };
    void scan_row(std::int64_t a, const double *row, double missing, RowFacts &facts);

    // How far a stored sum of the pair of clusters of sizes a and b may lie
    // from the member-order sum of the score quorvex.h states, when neither
    // is exact. With m = a b, K = max(a, b), u = 2^-53 and M the largest |W|
    // (no W ever exceeds the largest input distance, markers aside):
    //
    //   |stored - member order| <= (m - 1) u M (2 K^2 + 3 m) (1 + 2^-18).
    //
    // Write R for the real sum of the pair's current W. Each addition or
    // subtraction of doubles rounds to x (1 + d), |d| <= u, underflow
    // included (sums that underflow are exact), and nothing overflows.
    // - Member order: recursive summation from 0.0 of m terms of magnitude
    //   <= M is within (m - 1) u (1 + 2^-20) m M of R (the classical bound
    //   gamma_{m-1} times the sum of magnitudes; (m - 1) u <= 2^-22 since
    //   n^2 < 2^31).
    // - Stored sums: two singletons store their W, which is R. When f joins
    //   g, the pair (g + f, h) stores (S(g,h) + S(f,h)) + D, where D sums in
    //   order over the k members b of h the differences W'(g,b) - W(g,b)
    //   between row g after and before the merge (no other W in the pair's
    //   block changes, and no W in its block changed since its sums were
    //   stored). In reals, R(g + f, h) = R(g, h) + R(f, h) + sum of the
    //   differences. The new rounding errors: each difference, of magnitude
    //   <= 2M, rounds by <= 2uM; their sum by <= gamma_{k-1} 2kM (1 + u);
    //   together <= 2 k^2 u M (1 + 2^-19). The two additions round by <= u
    //   times their results, which are within a factor 1 + 2^-18 of sums of
    //   at most m' = (a_g + a_f) k terms of magnitude <= M. So one merge
    //   adds at most 2 u M (k^2 + m') (1 + 2^-18) to the errors of the two
    //   sums it starts from. Unfolding, a stored sum is a binary tree whose
    //   m leaves are singleton pairs and whose m - 1 inner nodes each added
    //   such an error, with k <= K and m' <= m as clusters only grow: its
    //   distance from R is at most (m - 1) 2 u M (K^2 + m) (1 + 2^-18),
    //   which is also at most 2^-18 m M, the premise of the factor used
    //   above. A sum recomputed in member order is within its own, smaller
    //   bound of R, so it may stand in for a stored one.
    // Adding the two distances from R gives the bound; it holds for mixed
    // signs, as only magnitudes enter. The product below is formed from
    // exact integers and rounds 4 times, which the extra 2^-12 covers.
    double sum_bound(std::int64_t a, std::int64_t b) const {
        if (integer_) return 0.0;
        const double m = static_cast<double>(a) * static_cast<double>(b);
        const double k = static_cast<double>(std::max(a, b));
        return largest_ * (m - 1.0) * (2.0 * k * k + 3.0 * m) * (0x1p-53 * (1.0 + 0x1p-12));
    }

    // sum_bound for the pair whose stored sum is t, widened so that the
    // rounding of t -/+ it cannot move an end of the range inside:
    // fl(t - b') <= t - bound for b' = bound (1 + 2^-50) + |t| 2^-51, as
    // fl(x) <= x + u |x|.
    double widened_bound(std::int64_t e, std::int64_t f, double t) const {
        return widened_part(clusters_.size(e), clusters_.size(f)) + std::fabs(t) * 0x1p-51;
    }
    double widened_part(std::int64_t a, std::int64_t b) const { return sum_bound(a, b) * (1.0 + 0x1p-50); }

    // Whether the stored sum is the member-order sum (0.0 + it, for the sign
    // of a singleton pair's zero).
    bool sum_exact(std::int64_t e, std::int64_t f) const {
        return integer_ || bit(exact_, slots_.slot(e, f)) || (clusters_.size(e) == 1 && clusters_.size(f) == 1);
    }

    double score_of(double sum, std::int64_t e, std::int64_t f) const {
        return mean_score(sum, clusters_.size(e) * clusters_.size(f));
    }

    // classify(e, f) for a pair that is not marked and whose stored sum t
    // is not exact; `part` is widened_part for their sizes.
    double inexact_value(std::int64_t e, std::int64_t f, double t, double part);

    // The pair's sum in member order, from W (the pair is not marked).
    double exact_sum(std::int64_t e, std::int64_t f) const;

    PairStorage &storage_;
    const Clusters &clusters_;
    PairSlots slots_;
    Scratch<std::uint64_t> marked_;  // by slot: the pair is marked; null without markers
    bool marks_failed_ = false;      // marked_ could not be obtained
    Scratch<std::uint64_t> exact_;   // by slot: its stored sum is the member-order one
    Scratch<std::int32_t> open_;     // update()'s partners whose pairs are not marked
    bool on_ = false;
    bool integer_ = false;
    bool markers_ = true;
    double largest_ = 0.0;                   // the largest |distance|, markers aside
    double widened_parts_[kSizes + 1] = {};  // by partner size, for the merge's cluster
    std::int64_t work_ = 0;                  // exact recomputation since the last merge
    std::int64_t budget_ = 0;                // what rescoring that merge would have cost
};

}  // namespace quorvex::cluster
