// The n x n storage of the randomised clustering: the working distances W and
// the stored values of the pairs share one array, and this class alone knows
// where each lives.
#pragma once

#include "cluster/hclust/clusters.h"
#include "cluster/hclust/distances.h"
#include "cluster/hclust/huge_pages.h"
#include "cluster/hclust/pair_slots.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

// The merge walks columns of the storage, whose cells lie a row apart: no
// hardware prefetcher follows such strides across pages, so each loop asks
// for the cell it will read this many steps ahead.
constexpr std::int64_t kAhead = 12;

inline void prefetch(const void *p) { __builtin_prefetch(p); }

// The score of a pair from the sum of its W over its `pairs` couples of
// members: the inverse of their mean. The size product is a 32-bit integer;
// it stays below n*n/4.
inline double mean_score(double sum, std::int32_t pairs) { return 1.0 / (sum / pairs); }

// One n x n array holds both W and the stored values of the pairs, so that
// the whole call needs little more than W itself, in one of two layouts.
//
// The symmetric layout serves a matrix symmetric bit for bit, whose W stays
// symmetric under the merges: W(a, b) lives once, in the cell of the pair
// slot of a < b, and the pair of active clusters e < f keeps its value
// beside it: 16 bytes per slot, in slot order, n (n - 1) doubles in all. No
// cell ever moves, and a merge rewrites one W per point. The cells of row
// g (and f) lie along the row past g and a row apart below it, and a
// merge's walk over the pairs reads the sums in cells that its walk over W
// has just brought in. At the start each sum is the input distance, the
// raw sum of two singletons.
//
// The target layout serves every other matrix. A point becomes a "target"
// the first time a cluster merges into it. From then on its row and column
// of W are equal (every merge into it mirrors the row into the column, and
// every later merge into another point mirrors that point's cell with it),
// so one cell per couple suffices:
//   W(a, b) lives at (a, b) when neither is a target or only a is,
//                 at (b, a) when only b is,
//                 at (min, max) when both are.
// The cells this frees hold the scores of the pairs that involve a
// non-singleton cluster (active non-singleton clusters are exactly the active
// targets). For clusters e < f the score lives at
//                 (f, e) when e is a target,
//                 (e, f) when only f is.
// The score of two singletons is not stored: their cell (e, f) still holds
// the input distance, from which the score follows in one division. The
// diagonal is never read, as a point never pairs with itself.
//
// Scores only ever sit in rows of active clusters. So once a point is merged
// away its row is free to hold a full copy of W(a, .), kept up as column g
// changes: the sums of a merged cluster, mostly over such points, then read
// rows instead of jumping down columns.
//
// With incremental sums (bit-symmetric input, the symmetric layout) the pair
// cells hold raw sums; a pair's score is then known as a range, made exact
// where a decision needs it (IncrementalSums). A call that leaves them
// moves to the target layout, where every stored value is an exact score.
//
// The compact layout serves condensed input with incremental sums, in one
// array of a cell per slot beside the caller's distances, which it reads
// in place. A W(a, b) that involves no target is the caller's distance;
// the cell of the slot of a and b holds W(a, b) once either is a target.
// The cells this leaves free hold the sums: every active cluster keeps a
// member that is no target, its keeper (a singleton is its own; a merged
// cluster keeps one of the cluster that joined it, as a cluster's first
// member alone ever becomes a target), and the pair of clusters e < f, not
// both singletons, holds its sum in the cell of the slot of their keepers.
// Keepers are never targets and distinct clusters have distinct keepers,
// so no two pairs share a cell and no W takes one. The sum of two
// singletons is their distance, the caller's. A merge first forms row g
// (merged) aside, the sums are then moved and updated while W still reads
// as before, and finish_merge writes row g and makes g a target. Cells are
// written only as targets and merged clusters arise, so the pages of the
// array are touched only as the run needs them; the caller's marker stays
// the marker.
class PairStorage {
public:
    explicit PairStorage(std::int64_t n) : slots_(n) {}

    // The storage of the rows for n points; false when it cannot be
    // obtained. Then one of the layouts takes the distances, each false
    // when its array cannot be obtained.
    bool init(std::int64_t n, double missing);
    bool hold_targets(const Distances &distances);
    // The symmetric layout, for distances symmetric bit for bit that are
    // finite, markers aside; `markers`: whether any distance is the marker.
    bool hold_symmetric(const Distances &distances, bool markers);
    // The compact layout, for condensed distances that the symmetric one
    // would take; the clusters give the sizes that place the sums.
    bool hold_compact(const Distances &distances, const Clusters &clusters);

    // The move to the target layout, after which the pairs of non-singleton
    // clusters must be scored again (their cells hold W or stale sums);
    // false when the compact layout's n x n array cannot be obtained.
    bool leave_symmetric(const Clusters &clusters);
    // The symmetric or the compact layout, which incremental sums use.
    bool symmetric() const { return symmetric_; }
    bool compact() const { return compact_; }

    std::int64_t n() const { return n_; }
    // The value that marks a missing distance in W: the caller's marker,
    // or -inf in the symmetric layout (see hold_symmetric).
    double missing() const { return missing_; }
    bool target(std::int64_t a) const { return target_[a] != 0; }

    // W(a, b) for a != b, in either layout.
    double w(std::int64_t a, std::int64_t b) const { return symmetric_ ? symmetric_w(a, b) : w(a, b, target(a)); }
    // In the target layout; a_target is target(a), for loops that hold it.
    double w(std::int64_t a, std::int64_t b, bool a_target) const { return w_[cell(a, b, a_target)]; }
    // In the symmetric or the compact layout.
    double symmetric_w(std::int64_t a, std::int64_t b) const {
        if (compact_) return compact_w(a, b);
        return w_[a < b ? w_cell(a, b) : w_cell(b, a)];
    }
    // In the compact layout, without a branch on whether a or b is a target.
    double compact_w(std::int64_t a, std::int64_t b) const {
        const std::size_t slot = static_cast<std::size_t>(a < b ? slots_.slot(a, b) : slots_.slot(b, a));
        const double *from = (target_[a] | target_[b]) != 0 ? w_.get() : input_;
        return from[slot];
    }

    // Row a as stored in the target layout: row(a)[b] is W(a, b) when b is
    // not a target, and for every b once a has been merged away; the input
    // for every b before the first merge.
    const double *row(std::int64_t a) const { return w_.get() + at(a, 0); }

    // W(h, b) for every point h that is not a target, as base[h * stride]:
    // row b when b is a target (only b is, so the cell is (b, h)), else
    // column b.
    struct Line {
        const double *base;
        std::size_t stride;
    };
    Line towards_non_targets(std::int64_t b) const {
        if (target(b)) return {row(b), 1};
        return {w_.get() + b, static_cast<std::size_t>(n_)};
    }

    // The stored value of the pair of active clusters e < f: its score, or
    // with incremental sums its sum; for two singletons their W.
    // In the symmetric layout also the sum a pair of f held before f merged
    // away, until the merge's updates are done.
    double pair(std::int64_t e, std::int64_t f) const {
        if (compact_ && clusters_->size(e) == 1 && clusters_->size(f) == 1)
            return input_[static_cast<std::size_t>(slots_.slot(e, f))];
        return w_[pair_cell(e, f)];
    }
    // The cell of pair(e, f), to be written; in the compact layout not for
    // two singletons, whose value is the caller's distance.
    double &pair_to_write(std::int64_t e, std::int64_t f) { return w_[pair_cell(e, f)]; }

    // In the compact layout, during a merge of f into g (after merge(),
    // before finish_merge()), the sums that g's and f's pairs with h held
    // before it, and the cell of the merged pair's sum.
    // with_g and with_f are the slots of h with g and with f.
    double sum_before_with_g(std::int64_t h, std::int64_t with_g) const {
        return sum_before(h, before_.keeper_g, before_.g_single, with_g);
    }
    double sum_before_with_f(std::int64_t h, std::int64_t with_f) const {
        return sum_before(h, before_.keeper_f, before_.f_single, with_f);
    }
    double &merged_sum(std::int64_t h) { return w_[keeper_cell(keeper_[before_.g], keeper_[h])]; }

    // pair(e, f) where the layout is known to be the symmetric one, by the
    // pair's slot.
    double &symmetric_pair(std::int64_t slot) { return w_[2 * static_cast<std::size_t>(slot) + 1]; }

    // Score of the active clusters e < f in the target layout, exact once
    // stored as a score.
    double score(std::int64_t e, std::int64_t f) const {
        if (target(e) || target(f)) return pair(e, f);
        return singleton_score(pair(e, f));
    }

    // The score of two singletons at distance t. Spelled out as for any pair,
    // sum from 0.0 and mean over a size product of 1, so that the bits match:
    // 0.0 + -0.0 is +0.0, which scores +inf.
    double singleton_score(double t) const {
        if (t == missing_) return 0.0;
        double sum = 0.0;
        sum += t;
        return 1.0 / (sum / 1.0);
    }

    // f merges into g (both active, f not yet gone from `clusters`): row g
    // becomes the element-wise minimum of rows g and f, the marker winning
    // (as -inf, in the symmetric layout, it is the minimum), and g is a
    // target from now on. No pair cell changes in the symmetric layout.
    void merge(std::int64_t g, std::int64_t f, const Clusters &clusters);
    // The end of the merge in the compact layout, once the sums are moved
    // (IncrementalSums::update): row g is written and g becomes a target.
    // Nothing in the others.
    void finish_merge(std::int64_t g);
    // In the symmetric layout, how the last merge changed row g, by partner
    // point: W(g, l) after it minus W(g, l) before it, rounded.
    const double *row_change() const { return change_.get(); }

private:
    std::size_t at(std::int64_t a, std::int64_t b) const {
        return static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(b);
    }

    // Position of W(a, b), chosen without a branch: which of the two it is
    // follows no pattern inside a sum or along a row.
    std::size_t cell(std::int64_t a, std::int64_t b, bool a_target) const {
        const bool flip = (target_[b] != 0) & (!a_target | (a > b));
        return flip ? at(b, a) : at(a, b);
    }

    // In the symmetric layout, the position of W(a, b) for a < b; its sum's
    // is one past it.
    std::size_t w_cell(std::int64_t a, std::int64_t b) const { return 2 * static_cast<std::size_t>(slots_.slot(a, b)); }

    std::size_t pair_cell(std::int64_t e, std::int64_t f) const {
        if (compact_) return keeper_cell(keeper_[e], keeper_[f]);
        if (symmetric_) return w_cell(e, f) + 1;
        if (target_[e]) return at(f, e);
        return at(e, f);
    }

    // The cell of the slot of two keepers.
    std::size_t keeper_cell(std::int32_t a, std::int32_t b) const {
        return static_cast<std::size_t>(a < b ? slots_.slot(a, b) : slots_.slot(b, a));
    }
    // Two singletons' sum is their distance, at their slot.
    double sum_before(std::int64_t h, std::int32_t keeper, bool single, std::int64_t slot) const {
        if (single && clusters_->size(h) == 1) return input_[static_cast<std::size_t>(slot)];
        return w_[keeper_cell(keeper, keeper_[h])];
    }
    void merge_compact(std::int64_t g, std::int64_t f);
    // One cell of row g, W(g, l) at slot position at_g and W(f, l) at at_f,
    // each read from the array or the caller's distances as the targets
    // say, without a branch on them.
    [[gnu::always_inline]] void merge_compact_cell(std::int64_t l, const double *c, unsigned char l_target,
                                                   unsigned char g_target, unsigned char f_target, std::size_t at_g,
                                                   std::size_t at_f) {
        const double v = ((g_target | l_target) != 0 ? c : input_)[at_g];
        const double u = ((f_target | l_target) != 0 ? c : input_)[at_f];
        const double merged = v == missing_ || u == missing_ ? missing_ : (v > u ? u : v);
        row_[l] = merged;
        change_[l] = merged - v;
    }
    bool leave_compact();

    void merge_targets(std::int64_t g, std::int64_t f, const Clusters &clusters);
    void merge_symmetric(std::int64_t g, std::int64_t f);
    // One cell of row g in the symmetric layout, and its change: NaN or
    // -inf where a marker is involved, which no sum reads, as the pairs
    // whose block holds a marker are marked.
    void merge_cell(std::int64_t l, double &at_g, double at_f) {
        const double v = at_g;
        const double u = at_f;
        const double merged = v > u ? u : v;
        at_g = merged;
        change_[l] = merged - v;
    }

    PairSlots slots_;
    std::int64_t n_ = 0;
    double missing_ = 0.0;
    double caller_missing_ = 0.0;  // the caller's marker
    bool symmetric_ = false;
    bool compact_ = false;
    const double *input_ = nullptr;       // the caller's condensed distances, compact layout
    const Clusters *clusters_ = nullptr;  // their sizes, compact layout
    Scratch<std::int32_t> keeper_;        // by active cluster, compact layout
    struct Before {                       // the merge under way, compact layout
        std::int64_t g = 0, f = 0;
        std::int32_t keeper_g = 0, keeper_f = 0;
        bool g_single = false, f_single = false;
    } before_;
    LargeScratch<double> w_;
    Scratch<unsigned char> target_;
    Scratch<double> row_;     // row g after a merge, in the target layout
    Scratch<double> row_f_;   // row f before it
    Scratch<double> change_;  // row g's change, in the symmetric layout
};

}  // namespace quorvex::cluster
