// What the passes of the randomised clustering search instead of the pairs:
// each slot's score group, the groups counted per row, and the row bounds.
#pragma once

#include "cluster/hclust/distances.h"
#include "cluster/hclust/huge_pages.h"
#include "cluster/hclust/pair_slots.h"
#include "cluster/hclust/row_bounds.h"
#include "cluster/hclust/score_groups.h"
#include "cluster/hclust/storage.h"
#include "bounds.h"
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
    // code.
    bool init(std::int64_t n) {
        tiles_ = (n + kTile - 1) / kTile;
        cells_ = static_cast<std::size_t>(tiles_ * (tiles_ + 1) / 2) * kTileCells;
        narrow_ = try_large_scratch<std::uint8_t>(cells_);
        row_built_ = try_scratch_for_overwrite<ScoreGroups::Group>(static_cast<std::size_t>(n));
        return narrow_ && row_built_ && groups_.init(n) && rows_.init(n);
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
    // The group of the slot of e < f.
    ScoreGroups::Group group(std::int64_t e, std::int64_t f) const { return groups_.group_at(code(at(e, f))); }
    const void *group_address(std::int64_t e, std::int64_t f) const {
        const std::size_t cell = at(e, f);
        return wide_ ? static_cast<const void *>(&wide_[cell]) : static_cast<const void *>(&narrow_[cell]);
    }
    // Calls visit(h) for each partner h > e whose slot holds a candidate,
    // h ascending.
    template <class Visit>
    void for_candidates_in_row(std::int64_t e, Visit visit) const {
        const auto each = [&](const auto *codes) {
            for_row(e, [&](std::int64_t h, std::size_t cell) {
                if (codes[cell] != 0) visit(h);
                return false;
            });
        };
        if (wide_)
            each(wide_.get());
        else
            each(narrow_.get());
    }
    // The partner of row e's slot number m (counted from 0, slots
    // ascending) among those in `group`; the row holds more than m of them.
    std::int64_t nth_in_row(std::int64_t e, ScoreGroups::Group group, std::int64_t m) const {
        const ScoreGroups::Code wanted = groups_.code(group);
        std::int64_t found = -1;
        const auto find = [&](const auto *codes) {
            for_row(e, [&](std::int64_t h, std::size_t cell) {
                if (codes[cell] != wanted || m-- != 0) return false;
                found = h;
                return true;
            });
        };
        if (wide_)
            find(wide_.get());
        else
            find(narrow_.get());
        QUORVEX_BOUND(found > e);
        return found;
    }
    const ScoreGroups &groups() const { return groups_; }
    // False once a group's row counts or the wider codes could not be
    // obtained.
    bool ok() const { return groups_.ok() && !widen_failed_; }
    RowBounds &rows() { return rows_; }
    const RowBounds &rows() const { return rows_; }

    // The slot of e < h, or of h < e, holds v; e is the row, the lower.
    // Inlined: the walks call it twice per partner.
    [[gnu::always_inline]] void set(std::int64_t e, std::int64_t h, double v) {
        const std::size_t cell = at(e, h);
        const ScoreGroups::Group held = groups_.move(e, groups_.group_at(code(cell)), ScoreGroups::group_of(v));
        store(cell, groups_.code(held));
        rows_.note(e, h, v);
    }

    // The slot of e < h now holds 0 as h merged away.
    [[gnu::always_inline]] void clear(std::int64_t e, std::int64_t h) {
        const std::size_t cell = at(e, h);
        groups_.leave(e, groups_.group_at(code(cell)));
        store(cell, 0);
        rows_.note(e, h, 0.0);
    }

    // The same for the slot of e < h changed as part of row e
    // (ScoreGroups::shift), which add_row_changes(e) then counts; the
    // caller sets the row's bound.
    [[gnu::always_inline]] void set_in_row(std::int64_t e, std::int64_t h, double v) {
        const std::size_t cell = at(e, h);
        const ScoreGroups::Group held = groups_.shift(groups_.group_at(code(cell)), ScoreGroups::group_of(v));
        store(cell, groups_.code(held));
    }
    void add_row_changes(std::int64_t e) { groups_.add_shifts(e); }

    // Row e's cluster merged away. Its slots' groups are never read again.
    void leave_row(std::int64_t e) { groups_.leave_row(e); }

private:
    static double value(double score) { return score > 0.0 ? score : 0.0; }

    // The codes lie in tiles of 8 x 8 slots, the tiles of the upper
    // triangle row after row, each tile's slots row after row: the merges
    // walk columns of slots as well as rows, and a byte tile is one cache
    // line, so a column walk touches a line per 8 slots, not per slot.
    static constexpr std::int64_t kTile = 8;
    static constexpr std::size_t kTileCells = kTile * kTile;
    std::size_t tile(std::int64_t i, std::int64_t j) const {
        return static_cast<std::size_t>(i * (2 * tiles_ - i + 1) / 2 + (j - i));
    }
    std::size_t at(std::int64_t e, std::int64_t f) const {
        return tile(e / kTile, f / kTile) * kTileCells + static_cast<std::size_t>((e % kTile) * kTile + f % kTile);
    }
    // Calls step(h, cell) for h = e + 1 .. n - 1 until it returns true.
    template <class Step>
    void for_row(std::int64_t e, Step step) const {
        const std::int64_t n = slots_.n();
        std::int64_t h = e + 1;
        if (h >= n) return;
        std::size_t base = tile(e / kTile, h / kTile) * kTileCells + static_cast<std::size_t>((e % kTile) * kTile);
        for (;;) {
            const std::int64_t end = std::min(n, (h / kTile + 1) * kTile);
            for (; h < end; ++h)
                if (step(h, base + static_cast<std::size_t>(h % kTile))) return;
            if (h >= n) return;
            base += kTileCells;  // the next tile of the same row of tiles
        }
    }

    // The slots hold codes in a byte each until a code needs more: a code
    // past 255 means as many groups opened, scores spread over 2^255 and
    // more, which only extreme distances give. Then all move to 16 bits.
    ScoreGroups::Code code(std::size_t slot) const { return wide_ ? wide_[slot] : narrow_[slot]; }
    void store(std::size_t slot, ScoreGroups::Code code) {
        if (!wide_) {
            if (code <= kNarrowCodes) [[likely]] {
                narrow_[slot] = static_cast<std::uint8_t>(code);
                return;
            }
            if (!widen()) return;
        }
        wide_[slot] = code;
    }
    static constexpr ScoreGroups::Code kNarrowCodes = 0xFF;
    [[gnu::noinline]] bool widen() {
        const std::size_t slots = cells_;
        wide_ = try_large_scratch<ScoreGroups::Code>(slots);
        if (!wide_) {
            widen_failed_ = true;
            return false;
        }
        for (std::size_t at = 0; at < slots; ++at) wide_[at] = narrow_[at];
        narrow_.reset();
        return true;
    }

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
        ScoreGroups::Group *group = row_built_.get();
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
            // Codes exist once the row's groups have opened.
            for_row(e, [&](std::int64_t f, std::size_t cell) {
                store(cell, groups_.code(group[f - e - 1]));
                return false;
            });
            rows_.set_exact(e, m, arg);
        }
    }

    PairSlots slots_;
    LargeScratch<std::uint8_t> narrow_;     // each slot's group's code, while they fit
    LargeScratch<ScoreGroups::Code> wide_;  // the same, once they do not
    bool widen_failed_ = false;
    std::int64_t tiles_ = 0;                 // tiles along a side
    std::size_t cells_ = 0;                  // all tiles' cells
    Scratch<ScoreGroups::Group> row_built_;  // the groups of one row, as build() finds them
    ScoreGroups groups_;
    RowBounds rows_;
};

}  // namespace quorvex::cluster
