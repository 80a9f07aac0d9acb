#include "cluster/hclust/hclust.h"

#include "cluster/hclust/check.h"
#include "cluster/hclust/draw.h"
#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/incremental_sums.h"
#include "cluster/hclust/pair_index.h"
#include "cluster/hclust/pair_slots.h"
#include "cluster/hclust/rescore.h"
#include "cluster/hclust/row_bounds.h"
#include "cluster/hclust/score_groups.h"
#include "cluster/hclust/storage.h"
#include "bounds.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::cluster {
namespace {

// The run of the randomised clustering: each pass finds the best score,
// draws the pair to merge (or lets the probe choose it) and merges it. The
// state between passes lives in the pieces: the storage of W and of the
// pairs' values, the clusters, the incremental sums, and the index of the
// slots that the passes search.
class Clustering {
public:
    Clustering(const Distances &distances, std::int32_t n, double missing)
        : input_(distances),
          n_(n),
          missing_(missing),
          slots_(n),
          storage_(n),
          sums_(storage_, clusters_, n),
          rescore_(storage_, clusters_),
          index_(n) {}

    // Condensed distances with incremental sums take the compact layout,
    // which reads them in place.
    bool init() {
        partner_value_ = try_scratch<double>(static_cast<std::size_t>(n_));
        if (!storage_.init(n_, missing_) || !clusters_.init(n_) || !partner_value_ || !rescore_.init(n_) ||
            !index_.init(n_) || !sums_.init(input_, missing_))
            return false;
        index_.build(input_, storage_, !sums_.on() || sums_.markers());
        if (!index_.ok()) return false;  // a group's row counts could not be obtained
        if (!sums_.on()) return storage_.hold_targets(input_);
        if (input_.is_condensed()) return storage_.hold_compact(input_, clusters_);
        return storage_.hold_symmetric(input_, sums_.markers());
    }

    // False when the storage of a score group could not be obtained.
    bool run(DrawGenerator &gen, const Probe &probe) {
        for (std::int64_t done = 0; done != probe.merge_limit; ++done) {
            if (probe.faults) *probe.faults += count_faults(storage_, clusters_, index_, sums_);
            const double best = best_score();
            // Leaving incremental sums rescores pairs into the index, which
            // may need its wider codes.
            if (failed_ || !index_.ok()) return false;
            if (!(best > 0.0)) break;  // best is +0.0 or positive, never NaN
            std::int64_t g = 0, f = 0;
            if (probe.choose)
                choose(probe, best, g, f);
            else
                draw(gen, best, g, f);
            if (probe.merges) probe.merges->push_back({static_cast<std::int32_t>(g), static_cast<std::int32_t>(f)});
            merge(g, f);
            if (!index_.ok()) return false;
            check_after_merge();
        }
        if (probe.faults) *probe.faults += count_faults(storage_, clusters_, index_, sums_);
        if (probe.left_incremental) *probe.left_incremental = left_incremental_;
        return true;
    }

    void add_histogram(std::int32_t *size_counts) const {
        for (std::int32_t k = 0; k < n_; ++k) {
            if (clusters_.size(k) <= 0) continue;
            std::int32_t &cell = size_counts[clusters_.size(k) - 1];
            cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell) + 1u);
        }
    }

private:
    // The sanitizer and fuzz builds check every structure against W after
    // every merge of a small call, the path a test takes or not; the check
    // costs a pass over every pair and its members.
    static constexpr std::int32_t kCheckedPoints = 64;
    void check_after_merge() const {
#if defined(QUORVEX_CHECK_BOUNDS)
        if (n_ <= kCheckedPoints) QUORVEX_BOUND(count_faults(storage_, clusters_, index_, sums_) == 0);
#endif
    }

    // The pair of the pass, drawn; the sums settle a try's acceptance.
    //
    // A try that makes a pair's sum exact and then rejects it leaves the
    // pair in place, so its row learns the exact score: a row bound whose
    // pair is settled is taken as the best score as it stands, and the
    // upper end it may still hold would be too high.
    void draw(DrawGenerator &gen, double best, std::int64_t &g, std::int64_t &f) {
        draw_.draw(
            gen, best, index_,
            [&](std::int64_t e, std::int64_t h, std::int32_t r) {
                if (sums_.accepts(e, h, r, best)) return true;
                if (sums_.on() && sums_.settled(e, h)) index_.rows().note(e, h, slot_value(e, h));
                return false;
            },
            g, f);
    }

    // The candidates and their weights as the core holds them, for the
    // probe to pick from.
    void choose(const Probe &probe, double best, std::int64_t &g, std::int64_t &f) const {
        std::vector<Candidate> list;
        for (std::int64_t e = 0; e < n_; ++e)
            for (std::int64_t h = e + 1; h < n_; ++h) {
                if (!clusters_.active(e) || !clusters_.active(h)) continue;
                if (index_.group(e, h) == ScoreGroups::kNone) continue;
                const double v = sums_.exact_score(e, h);
                list.push_back({static_cast<std::int32_t>(e), static_cast<std::int32_t>(h),
                                v > 0.0 ? acceptance_weight(v, best) : -1});
            }
        const Candidate &c = list.at(probe.choose(list));
        g = c.e;
        f = c.f;
    }

    // The highest exact row maximum among rows with candidates, loose rows
    // recomputed on the way; 0 when there is no candidate.
    //
    // With incremental sums a row's bound is the upper end of its highest
    // score's range: that pair's sum is made exact until the top pair's is,
    // when its score is the best (it is above every other pair's range).
    // When that takes more work than rescoring a merged cluster would have,
    // the call goes on with exact sums.
    double best_score() {
        RowBounds &rows = index_.rows();
        for (;;) {
            std::int64_t top = -1;
            for (std::int32_t i = 0; i < clusters_.active_count(); ++i) {
                const std::int64_t e = clusters_.active_list()[i];
                if (index_.groups().row_total(e) != 0 && (top < 0 || rows.bound(e) > rows.bound(top))) top = e;
            }
            if (top < 0) return 0.0;
            if (rows.loose(top)) {
                recompute_row(top);
            } else if (!sums_.on()) {
                return rows.bound(top);
            } else {
                const std::int64_t h = rows.arg(top);
                if (sums_.settled(top, h)) return rows.bound(top);
                sums_.make_exact(top, h);
                // Each round settles one more pair or recomputes a loose row,
                // and no pair becomes unsettled before the next merge: the
                // loop ends.
                QUORVEX_BOUND(sums_.settled(top, h));
                rows.note(top, h, slot_value(top, h));
                sums_.charge(n_);
                if (sums_.over_budget() && !leave_incremental()) return 0.0;
            }
        }
    }

    // Every slot's group is settled, so a slot outside the groups holds 0
    // and the others their upper ends, without new exact sums.
    void recompute_row(std::int64_t e) {
        double m = 0.0;
        std::int64_t arg = e;
        index_.for_candidates_in_row(e, [&](std::int64_t h) {
            const double v = settled_value(e, h);
            if (v > m) {
                m = v;
                arg = h;
            }
        });
        index_.rows().set_exact(e, m, arg);
    }

    // The value of a settled slot that holds a candidate: its exact score,
    // positive, or with incremental sums its range's upper end.
    double settled_value(std::int64_t e, std::int64_t f) {
        if (!sums_.on()) return storage_.score(e, f);
        return sums_.upper(e, f);
    }

    // From here on every pair's score is stored, exact, as without
    // incremental sums: each larger cluster's pairs are rescored and the
    // indexes told. Pairs of two singletons score the same either way, and
    // the row bounds stay above every value, so nothing else changes.
    // False, with failed_ set, when the target layout's array cannot be
    // obtained.
    bool leave_incremental() {
        if (!storage_.leave_symmetric(clusters_)) {
            failed_ = true;
            return false;
        }
        left_incremental_ = true;
        sums_.leave();
        for (std::int64_t g = 0; g < n_; ++g) {
            if (!clusters_.active(g) || clusters_.size(g) == 1) continue;
            rescore_.run(g, partner_value_.get());
            for (std::int64_t h = 0; h < n_; ++h) {
                if (!clusters_.active(h) || h == g) continue;
                const std::int64_t e = std::min(g, h), f = std::max(g, h);
                index_.set(e, f, partner_value_[h]);
            }
        }
        return true;
    }

    // What the index is to hold for the slot of the candidate e < f once
    // a try made its sum exact: asked only with incremental sums, about a
    // drawn pair or a row bound's pair, both candidates of active clusters.
    double slot_value(std::int64_t e, std::int64_t f) {
        QUORVEX_BOUND(sums_.on() && clusters_.active(e) && clusters_.active(f));
        return sums_.classify(e, f);
    }

    // f joins g: W takes the merge, the members are joined, g's pairs are
    // scored again (their sums updated, with incremental sums), and then
    // the indexes learn the new values. Each of the two walks over the
    // partners reads its own strided cells, and none of them twice.
    void merge(std::int64_t g, std::int64_t f) {
        storage_.merge(g, f, clusters_);
        clusters_.join(g, f);
        sums_.start_merge(clusters_.size(g));
        if (sums_.on())
            sums_.update(g, f, clusters_.active_list(), clusters_.active_count(), partner_value_.get());
        else
            rescore_.run(g, partner_value_.get());
        refresh_pairs(g, f);
    }

    // Every slot of g and f that can have changed after f merged into g,
    // partner_value_[h] holding the new value of g's pair with h; a slot
    // with a cluster merged away earlier holds 0 already. f has already left
    // the list of active clusters.
    //
    // The order of the changes matters: a group's place in the draw is where
    // it first got a member, and only g's pairs can start one. They change in
    // slot order, (e, g) for e < g and then row g, as the list runs in
    // ascending order.
    // Whole rows pay while a few groups per active cluster are open: moving
    // a row costs a few steps per opened group.
    static constexpr std::size_t kGroupsPerCluster = 4;
    void refresh_pairs(std::int64_t g, std::int64_t f) {
        if (index_.groups().opened().size() <= kGroupsPerCluster * static_cast<std::size_t>(clusters_.active_count()))
            refresh_pairs<true>(g, f);
        else
            refresh_pairs<false>(g, f);
    }

    // With WholeRows, row g changes as one row and row f leaves the groups
    // as a whole, at a cost of a few steps per group: the slots then wait
    // less on each other's counts. The slots (e, g) and (e, f) of rows
    // e < g, and (e, f) for g < e < f, change one by one either way.
    template <bool WholeRows>
    void refresh_pairs(std::int64_t g, std::int64_t f) {
        const std::int32_t *active = clusters_.active_list();
        const std::int32_t count = clusters_.active_count();
        const double *value = partner_value_.get();
        double m = 0.0;
        std::int64_t arg = g;
        for (std::int32_t i = 0; i < count; ++i) {
            if (i + kAhead < count && active[i + kAhead] != g) prefetch_refresh<WholeRows>(g, f, active[i + kAhead]);
            const std::int64_t e = active[i];
            if (e == g) {
                set_in_row_g<WholeRows>(g, f, 0.0);
                continue;
            }
            if (e < g) {
                index_.set(e, g, value[e]);
                index_.clear(e, f);
                continue;
            }
            const double v = value[e];
            set_in_row_g<WholeRows>(g, e, v);
            if (v > m) {
                m = v;
                arg = e;
            }
            if (e < f)
                index_.clear(e, f);
            else if constexpr (!WholeRows)
                index_.clear(f, e);
        }
        if constexpr (WholeRows) {
            index_.add_row_changes(g);
            index_.leave_row(f);
        }
        index_.rows().set_exact(g, m, arg);
        index_.rows().set_exact(f, 0.0, f);
    }

    template <bool WholeRows>
    void set_in_row_g(std::int64_t g, std::int64_t e, double v) {
        if constexpr (WholeRows)
            index_.set_in_row(g, e, v);
        else
            index_.set(g, e, v);
    }

    // The groups that refresh_pairs<WholeRows> will change for partner a.
    template <bool WholeRows>
    void prefetch_refresh(std::int64_t g, std::int64_t f, std::int64_t a) {
        prefetch(index_.group_address(std::min(a, g), std::max(a, g)));
        if (!WholeRows || a < f) prefetch(index_.group_address(std::min(a, f), std::max(a, f)));
    }

    Distances input_;
    std::int32_t n_;
    double missing_;
    PairSlots slots_;
    PairStorage storage_;
    Clusters clusters_;
    IncrementalSums sums_;
    Rescore rescore_;
    PairIndex index_;
    PairDraw draw_;
    Scratch<double> partner_value_;  // what the indexes hold for (g, h), by partner h, after a merge
    bool left_incremental_ = false;
    bool failed_ = false;  // the target layout's array could not be obtained
};

}  // namespace

bool rand_hclust(const Distances &distances, double missing, std::int32_t *size_counts, std::uint32_t seed,
                 const Probe &probe) {
    const auto n = static_cast<std::int32_t>(distances.n());
    if (n <= 0) return true;
    Clustering clustering(distances, n, missing);
    if (!clustering.init()) return false;
    DrawGenerator gen(seed);
    if (!clustering.run(gen, probe)) return false;
    clustering.add_histogram(size_counts);
    return true;
}

bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts, std::uint32_t seed,
                 const Probe &probe) {
    return rand_hclust(Distances::square(distances, n), missing, size_counts, seed, probe);
}

}  // namespace quorvex::cluster
