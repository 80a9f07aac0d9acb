// What the passes of the randomised clustering search instead of the pairs:
// each slot's score group, the groups counted per row, and the row bounds.
#pragma once

#include "cluster/hclust/distances.h"
#include "cluster/hclust/huge_pages.h"
#include "cluster/hclust/pair_slots.h"
#include "cluster/hclust/row_bounds.h"
#include "cluster/hclust/score_groups.h"
#include "cluster/hclust/storage.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quorvex::cluster {

// A slot's value is what the index holds for it: the score where it is
// positive and both clusters are active, else 0 (NaN, -0.0 and negative
// scores are never candidates and never raise the best score); with
// incremental sums, the upper end of the score's range, once the range
// settles whether the pair is a candidate and its group.
class PairIndex {
public:
    explicit PairIndex(std::int64_t n) : slots_(n) {}

    // False when storage cannot be obtained. build() writes every slot's
    // group; the one past them (read ahead by the walks) holds none.
    bool init(std::int64_t n) {
        const auto slots = static_cast<std::size_t>(slots_.count());
        slot_groups_ = try_large_scratch<ScoreGroups::Group>(slots + 1);
        if (slot_groups_) slot_groups_[slots] = ScoreGroups::kNone;
        return slot_groups_ && groups_.init(n) && rows_.init(n);
    }

    // All clusters are singletons: a pair's value is its distance's score,
    // the inverse of the distance where that is positive. Read from the
    // caller's distances, before the storage holds them (its marker is then
    // the caller's). `markers`: whether a distance may be the marker.
    void build(const Distances &distances, const PairStorage &storage, bool markers) {
        if (markers)
            build<true>(distances, storage);
        else
            build<false>(distances, storage);
    }

    const PairSlots &slots() const { return slots_; }
    ScoreGroups::Group group(std::int64_t slot) const { return slot_groups_[static_cast<std::size_t>(slot)]; }
    const ScoreGroups::Group *group_address(std::int64_t slot) const {
        return &slot_groups_[static_cast<std::size_t>(slot)];
    }
    // The groups of row e's slots, partners e + 1 on.
    const ScoreGroups::Group *row_groups(std::int64_t e) const { return slot_groups_.get() + slots_.row_start(e); }
    const ScoreGroups &groups() const { return groups_; }
    // False once a group's row counts could not be obtained.
    bool ok() const { return groups_.ok(); }
    RowBounds &rows() { return rows_; }
    const RowBounds &rows() const { return rows_; }

    // Slot `slot`, the pair (e, h), now holds v.
    // Inlined: the walks call it twice per partner.
    [[gnu::always_inline]] void set(std::int64_t e, std::int64_t h, std::int64_t slot, double v) {
        const ScoreGroups::Group group = ScoreGroups::group_of(v);
        ScoreGroups::Group &held = slot_groups_[static_cast<std::size_t>(slot)];
        held = groups_.move(e, held, group);
        rows_.note(e, h, v);
    }

    // Slot `slot`, the pair (e, h), now holds 0 as h merged away.
    [[gnu::always_inline]] void clear(std::int64_t e, std::int64_t h, std::int64_t slot) {
        ScoreGroups::Group &held = slot_groups_[static_cast<std::size_t>(slot)];
        groups_.leave(e, held);
        held = ScoreGroups::kNone;
        rows_.note(e, h, 0.0);
    }

    // The same for a slot of row e changed as one row (ScoreGroups::shift),
    // which add_row_changes(e) then counts; the caller sets the row's bound.
    [[gnu::always_inline]] void set_in_row(std::int64_t slot, double v) {
        ScoreGroups::Group &held = slot_groups_[static_cast<std::size_t>(slot)];
        held = groups_.shift(held, ScoreGroups::group_of(v));
    }
    void add_row_changes(std::int64_t e) { groups_.add_shifts(e); }

    // Row e's cluster merged away. Its slots' groups are never read again.
    void leave_row(std::int64_t e) { groups_.leave_row(e); }

private:
    static double value(double score) { return score > 0.0 ? score : 0.0; }

    // With Markers, a marker is told apart without a branch, as markers may
    // come at random: its group is masked off (kNone is 0, and the group of
    // an inverse is the division's for every value, so only a zero, whose
    // score is +inf either way, needs its own), and it scores 0, which sets
    // no maximum. The row maximum divides only at distances below the one
    // that set it, as a greater distance scores no higher (the inverse is
    // monotone, and so is its rounding): for random distances, a few times
    // per row.
    template <bool Markers>
    void build(const Distances &distances, const PairStorage &storage) {
        const std::int64_t n = storage.n();
        const double missing = storage.missing();
        ScoreGroups::Group *group = slot_groups_.get();
        for (std::int64_t e = 0; e < n; ++e) {
            const double *row = distances.upper(e);
            double m = 0.0, at_max = std::numeric_limits<double>::infinity();
            std::int64_t arg = e;
            for (std::int64_t f = e + 1; f < n; ++f) {
                const double t = row[f - e - 1];
                const bool distance = t != missing;
                ScoreGroups::Group held;
                if constexpr (Markers) {
                    held = static_cast<ScoreGroups::Group>(ScoreGroups::group_of_inverse(t) &
                                                           (0u - static_cast<unsigned>(distance)));
                    if (t == 0.0) [[unlikely]]
                        held = ScoreGroups::group_of(value(storage.singleton_score(t)));
                } else {
                    held = distance && t > 0.0 ? ScoreGroups::group_of_inverse(t)
                                               : ScoreGroups::group_of(value(storage.singleton_score(t)));
                }
                group[f - e - 1] = held;
                groups_.tally(held);
                if ((Markers || distance) && t < at_max) {
                    const double v = value(storage.singleton_score(t));
                    if (v > m) {
                        m = v;
                        arg = f;
                        at_max = t;
                    }
                }
            }
            groups_.add_tallied(e);
            group += n - e - 1;
            rows_.set_exact(e, m, arg);
        }
    }

    PairSlots slots_;
    LargeScratch<ScoreGroups::Group> slot_groups_;  // score group of each slot
    ScoreGroups groups_;
    RowBounds rows_;
};

}  // namespace quorvex::cluster
