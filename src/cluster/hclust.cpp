#include "cluster/hclust.h"

#include "cluster/draw_generator.h"
#include "cluster/hclust_buckets.h"
#include "cluster/hclust_pairs.h"
#include "cluster/hclust_rows.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quorvex::cluster {
namespace {

// Storage. One n x n array holds both the working distances W and the scores
// of the pairs that need storing, so that the whole call needs little more
// than W itself.
//
// A point becomes a "target" the first time a cluster merges into it. From
// then on its row and column of W are equal (every merge into it mirrors the
// row into the column, and every later merge into another point mirrors that
// point's cell with it), so one cell per couple suffices:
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
class Clustering {
public:
    Clustering(const double *distances, std::int32_t n, double missing)
        : input_(distances), n_(n), missing_(missing), slots_(n) {}

    bool init() {
        const std::size_t n = static_cast<std::size_t>(n_);
        w_ = Scratch<double>(new (std::nothrow) double[n * n]);
        row_ = try_scratch<double>(n);
        row_f_ = try_scratch<double>(n);
        partner_value_ = try_scratch<double>(n);
        acc_ = try_scratch<double>(n);
        next_ = try_scratch<std::int32_t>(n);
        tail_ = try_scratch<std::int32_t>(n);
        size_ = try_scratch<std::int32_t>(n);
        actives_ = try_scratch<std::int32_t>(n);
        members_ = try_scratch<std::int32_t>(n);
        active_ = try_scratch<unsigned char>(n);
        target_ = try_scratch<unsigned char>(n);
        abandoned_ = try_scratch<unsigned char>(n);
        flat_ = try_scratch<std::int32_t>(n);
        run_start_ = try_scratch<std::int32_t>(n);
        if (!w_ || !row_ || !row_f_ || !partner_value_ || !acc_ || !next_ || !tail_ || !size_ || !actives_ ||
            !members_ || !active_ || !target_ || !abandoned_ || !flat_ || !run_start_ ||
            !(codes_ = try_scratch<std::uint16_t>(static_cast<std::size_t>(slots_.count()) + 1)) ||
            !buckets_.init(n_) || !rows_.init(n_))
            return false;
        std::memcpy(w_.get(), input_, n * n * sizeof(double));
        for (std::int32_t e = 0; e < n_; ++e) {
            next_[e] = -1;
            tail_[e] = e;
            size_[e] = 1;
            active_[e] = 1;
        }
        build_indexes();
        return true;
    }

    // False when the storage of a score group could not be obtained.
    bool run(DrawGenerator &gen, const Probe &probe) {
        for (std::int64_t done = 0; done != probe.merge_limit; ++done) {
            const double best = best_score();
            if (!(best > 0.0)) break;  // best is +0.0 or positive, never NaN
            std::int64_t g = 0, f = 0;
            if (probe.choose) choose(probe, best, g, f);
            else draw(gen, best, g, f);
            if (probe.merges) probe.merges->push_back({static_cast<std::int32_t>(g), static_cast<std::int32_t>(f)});
            merge(g, f);
            if (!buckets_.ok()) return false;
        }
        return true;
    }

    struct Group {
        ScoreBuckets::Code code;
        std::int32_t bound;  // weight above every member's
        std::uint64_t span;  // members times bound
    };

    // The pair of the pass, drawn with the distribution of the defined loop
    // of tries, without its tries.
    //
    // The loop: each try picks one of the c candidates uniformly and a y
    // uniformly in 0..32767, and accepts candidate j when S_j >= (y * best)
    // / 32767.0, which w_j of the 32768 values of y do (acceptance_weight).
    // So a try accepts j with probability w_j / (32768 c), tries are
    // independent, and the accepted candidate is j with probability
    // w_j / sum of all w (at least one w is positive: the best pair's is
    // 32768, or 32767 when best is +inf).
    //
    // Here: group k holds N_k candidates, each with w_j <= B_k, the weight
    // of the group's largest value (or of best, if lower), as w never falls
    // as the score grows. A try draws u uniformly below T = sum of N_k B_k;
    // u names exactly one (group k, member m < N_k, r < B_k), every such
    // triple with probability 1/T, and the try accepts member m of group k
    // when r < w of that member. A try thus accepts candidate j with
    // probability w_j / T, tries are independent, and the accepted candidate
    // is j with probability w_j / sum of all w: the loop's distribution.
    // Since w_j > B_k / 2 - 1 within a group, a pass needs about two tries.
    void draw(DrawGenerator &gen, double best, std::int64_t &g, std::int64_t &f) {
        groups_.clear();
        std::uint64_t total = 0;
        for (const ScoreBuckets::Code code : buckets_.live()) {
            const std::int64_t count = buckets_.total(code);
            if (count == 0) continue;
            const double top = code == ScoreBuckets::kInfinite ? best : std::min(ScoreBuckets::upper(code), best);
            const std::int32_t bound = acceptance_weight(top, best);
            if (bound == 0) continue;
            groups_.push_back({code, bound, static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(bound)});
            total += groups_.back().span;
        }
        for (;;) {
            std::uint64_t u = draw_below(gen, total);
            std::size_t k = 0;
            while (u >= groups_[k].span) u -= groups_[k++].span;
            const Group &group = groups_[k];
            find_member(group.code, static_cast<std::int64_t>(u / static_cast<std::uint64_t>(group.bound)), g, f);
            const auto r = static_cast<std::int32_t>(u % static_cast<std::uint64_t>(group.bound));
            if (r < acceptance_weight(score(g, f), best)) return;
        }
    }

    // Member m of a group, the members counted row by row, slots ascending.
    void find_member(ScoreBuckets::Code code, std::int64_t m, std::int64_t &g, std::int64_t &f) const {
        std::int64_t e = 0;
        for (;; ++e) {
            const std::int32_t here = buckets_.row_count(code, e);
            if (m < here) break;
            m -= here;
        }
        const std::uint16_t *codes = codes_.get() + slots_.row_start(e);
        std::int64_t t = 0;
        for (;; ++t) {
            if (codes[t] != code) continue;
            if (m == 0) break;
            --m;
        }
        g = e;
        f = e + 1 + t;
    }

    // The candidates and their weights as the core holds them, for the
    // probe to pick from.
    void choose(const Probe &probe, double best, std::int64_t &g, std::int64_t &f) const {
        std::vector<Candidate> list;
        for (std::int64_t e = 0; e < n_; ++e)
            for (std::int64_t h = e + 1; h < n_; ++h) {
                const double v = slot_value(e, h);
                if (v > 0.0)
                    list.push_back({static_cast<std::int32_t>(e), static_cast<std::int32_t>(h), acceptance_weight(v, best)});
            }
        const Candidate &c = list.at(probe.choose(list));
        g = c.e;
        f = c.f;
    }

    // The highest exact row maximum among rows with candidates, loose rows
    // recomputed on the way; 0 when there is no candidate.
    double best_score() {
        for (;;) {
            std::int64_t top = -1;
            for (std::int64_t e = 0; e < n_; ++e)
                if (buckets_.row_total(e) != 0 && (top < 0 || rows_.bound(e) > rows_.bound(top))) top = e;
            if (top < 0) return 0.0;
            if (!rows_.loose(top)) return rows_.bound(top);
            recompute_row(top);
        }
    }

    void recompute_row(std::int64_t e) {
        double m = 0.0;
        std::int64_t arg = e;
        for (std::int64_t h = e + 1; h < n_; ++h) {
            const double v = slot_value(e, h);
            if (v > m) {
                m = v;
                arg = h;
            }
        }
        rows_.set_exact(e, m, arg);
    }

    void add_histogram(std::int32_t *size_counts) const {
        for (std::int32_t k = 0; k < n_; ++k) {
            if (size_[k] <= 0) continue;
            std::int32_t &cell = size_counts[size_[k] - 1];
            cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell) + 1u);
        }
    }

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

    // Score of the active clusters e < f.
    double score(std::int64_t e, std::int64_t f) const {
        if (target_[e]) return w_[at(f, e)];
        if (target_[f]) return w_[at(e, f)];
        return singleton_score(w_[at(e, f)]);
    }

    // Spelled out as for any pair, sum from 0.0 and mean over a size product
    // of 1, so that the bits match: 0.0 + -0.0 is +0.0, which scores +inf.
    double singleton_score(double t) const {
        if (t == missing_) return 0.0;
        double sum = 0.0;
        sum += t;
        return 1.0 / (sum / 1.0);
    }

    // What the indexes hold for a slot: the score where it is positive and
    // both clusters are active, else 0 (NaN, -0.0 and negative scores are
    // never candidates and never raise the best score).
    double slot_value(std::int64_t e, std::int64_t f) const {
        if (!active_[e] || !active_[f]) return 0.0;
        const double s = score(e, f);
        return s > 0.0 ? s : 0.0;
    }

    void build_indexes() {
        std::int64_t slot = 0;
        for (std::int64_t e = 0; e < n_; ++e)
            for (std::int64_t f = e + 1; f < n_; ++f) change(e, f, slot++, slot_value(e, f));
    }

    // Slot `slot`, the pair (e, h), now holds v.
    void change(std::int64_t e, std::int64_t h, std::int64_t slot, double v) {
        const ScoreBuckets::Code code = ScoreBuckets::code_of(v);
        std::uint16_t &held = codes_[static_cast<std::size_t>(slot)];
        if (held != code) {
            buckets_.remove(e, held);
            buckets_.add(e, code);
            held = code;
        }
        rows_.note(e, h, v);
    }

    // Every slot of g and f that can have changed after f merged into g, in
    // slot order; a slot with a cluster merged away earlier holds 0 already.
    // The new values of g's pairs come from rescore, not from W, whose
    // cells of g's lower partners lie down a column.
    void refresh_pairs(std::int64_t g, std::int64_t f) {
        for (std::int64_t e = 0; e < f; ++e) {
            if (e == g) {
                double m = 0.0;
                std::int64_t arg = g;
                for (std::int64_t h = g + 1; h < n_; ++h) {
                    if (!active_[h] && h != f) continue;
                    const double v = h == f ? 0.0 : partner_value_[h];
                    change(g, h, slots_.slot(g, h), v);
                    if (v > m) {
                        m = v;
                        arg = h;
                    }
                }
                rows_.set_exact(g, m, arg);  // the whole row was just rescored
                continue;
            }
            if (!active_[e]) continue;
            if (e < g) change(e, g, slots_.slot(e, g), partner_value_[e]);
            change(e, f, slots_.slot(e, f), 0.0);
        }
        for (std::int64_t h = f + 1; h < n_; ++h)
            if (active_[h]) change(f, h, slots_.slot(f, h), 0.0);
        rows_.set_exact(f, 0.0, f);
    }

    void merge(std::int64_t g, std::int64_t f) {
        // Row g becomes the element-wise minimum of rows g and f, the marker
        // winning; all of it is read before any of it is written, as the
        // write may move cells between the two layouts.
        const bool g_target = target_[g] != 0, f_target = target_[f] != 0;
        for (std::int64_t l = 0; l < n_; ++l) {
            const double v = w_[cell(g, l, g_target)];
            const double u = w_[cell(f, l, f_target)];
            row_f_[l] = u;
            row_[l] = v == missing_ || u == missing_ ? missing_ : (v > u ? u : v);
        }
        // f leaves the active clusters: its row becomes a full copy of
        // W(f, .), over its cells that held scores or nothing.
        double *row_f = w_.get() + at(f, 0);
        for (std::int64_t l = 0; l < n_; ++l)
            if (l != f) row_f[l] = row_f_[l];
        target_[g] = 1;
        for (std::int64_t l = 0; l < n_; ++l) {
            if (l == g) continue;
            w_[cell(g, l, true)] = row_[l];
            if (!active_[l] || l == f) w_[at(l, g)] = row_[l];  // keeps inactive rows full
        }

        // Members keep their order: g's, then f's.
        next_[tail_[g]] = static_cast<std::int32_t>(f);
        tail_[g] = tail_[f];
        size_[g] += size_[f];
        size_[f] = 0;
        active_[f] = 0;

        rescore(g);
        refresh_pairs(g, f);
    }

    // A running sum and whether a marker was met.
    struct Sum {
        double sum;
        unsigned char lost;
        void add(double t, double missing) {
            lost |= static_cast<unsigned char>(t == missing);
            sum += t;
        }
        void store(double &to, unsigned char &lost_to) const {
            to = sum;
            lost_to = lost;
        }
    };

    // The members of a partner cluster, in order, contiguous.
    struct Run {
        const std::int32_t *members;
        std::int32_t size;
    };
    Run run_of(std::int32_t i) const { return {flat_.get() + run_start_[i], size_[actives_[i]]}; }

    // Appends the member lists of partners list[from..to) to one array
    // (emptied for each merge): the sums then walk arrays instead of chasing
    // links, and two sums advance side by side, as one sum alone waits on
    // each addition.
    void flatten_runs(const std::int32_t *list, std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i < to; ++i) {
            run_start_[i] = flat_used_;
            for (std::int32_t b = list[i]; b != -1; b = next_[b]) flat_[flat_used_++] = b;
        }
    }

    // Adds W(a, b) = read(b) for every member b of partners [from, to) to
    // their running sums, in member order, two partners side by side.
    template <class Read>
    void add_to_runs(std::int32_t from, std::int32_t to, Read read) {
        const double missing = missing_;
        double *acc = acc_.get();
        unsigned char *bad = abandoned_.get();
        std::int32_t i = from;
        for (; i + 1 < to; i += 2) {
            const Run r0 = run_of(i), r1 = run_of(i + 1);
            const std::int32_t both = std::min(r0.size, r1.size);
            Sum s0{acc[i], bad[i]}, s1{acc[i + 1], bad[i + 1]};
            for (std::int32_t t = 0; t < both; ++t) {
                s0.add(read(r0.members[t]), missing);
                s1.add(read(r1.members[t]), missing);
            }
            for (std::int32_t t = both; t < r0.size; ++t) s0.add(read(r0.members[t]), missing);
            for (std::int32_t t = both; t < r1.size; ++t) s1.add(read(r1.members[t]), missing);
            s0.store(acc[i], bad[i]);
            s1.store(acc[i + 1], bad[i + 1]);
        }
        if (i < to) {
            const Run r = run_of(i);
            Sum s0{acc[i], bad[i]};
            for (std::int32_t t = 0; t < r.size; ++t) s0.add(read(r.members[t]), missing);
            s0.store(acc[i], bad[i]);
        }
    }

    // Scores of every pair with cluster g, each sum taken in the defined
    // order: the lower cluster's members outside, the higher one's inside.
    // Singleton partners share one pass over g's members; a sum goes on past
    // a marker, as its pair then scores 0 whatever the sum.
    void rescore(std::int64_t g) {
        const std::size_t n = static_cast<std::size_t>(n_);
        const double missing = missing_;
        const double *w = w_.get();
        const std::int32_t *next = next_.get();
        std::int32_t *list = actives_.get();
        double *acc = acc_.get();
        unsigned char *bad = abandoned_.get();

        // list: singletons above g, larger clusters above g, singletons
        // below g, then larger clusters below g.
        std::int32_t count = 0;
        for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n_; ++h)
            if (active_[h] && size_[h] == 1) list[count++] = h;
        const std::int32_t singles_above = count;
        for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n_; ++h)
            if (active_[h] && size_[h] > 1) list[count++] = h;
        const std::int32_t above = count;
        for (std::int32_t h = 0; h < g; ++h)
            if (active_[h] && size_[h] == 1) list[count++] = h;
        const std::int32_t below = count;
        for (std::int32_t h = 0; h < g; ++h)
            if (active_[h] && size_[h] > 1) list[count++] = h;
        for (std::int32_t i = 0; i < count; ++i) {
            acc[i] = 0.0;
            bad[i] = 0;
        }
        flat_used_ = 0;
        flatten_runs(list, singles_above, above);
        flatten_runs(list, below, count);

        // Clusters above g: g's members outside, so one pass over them,
        // reading row a.
        for (std::int32_t a = static_cast<std::int32_t>(g); a != -1; a = next[a]) {
            // A singleton is not a target: W(a, h) is cell (a, h).
            const double *row = w + static_cast<std::size_t>(a) * n;
            for (std::int32_t i = 0; i < singles_above; ++i) {
                const double t = row[list[i]];
                bad[i] |= static_cast<unsigned char>(t == missing);
                acc[i] += t;
            }
            if (a == g) {
                const bool a_target = target_[a] != 0;
                add_to_runs(singles_above, above, [&](std::int32_t b) { return w[cell(a, b, a_target)]; });
            } else {
                add_to_runs(singles_above, above, [row](std::int32_t b) { return row[b]; });
            }
        }
        for (std::int32_t b = static_cast<std::int32_t>(g); b != -1; b = next[b]) {
            // W(h, b) for a singleton h is cell (b, h) when b is a target,
            // else (h, b).
            const bool by_row = target_[b] != 0;
            const double *base = by_row ? w + static_cast<std::size_t>(b) * n : w + b;
            const std::size_t stride = by_row ? 1 : n;
            for (std::int32_t i = above; i < below; ++i) {
                const double t = base[static_cast<std::size_t>(list[i]) * stride];
                bad[i] |= static_cast<unsigned char>(t == missing);
                acc[i] += t;
            }
        }
        // Larger clusters below g: theirs outside, pair by pair, each of
        // their members reading row a at g's members.
        std::int32_t *inner = members_.get();
        std::int32_t inner_size = 0;
        if (below < count)
            for (std::int32_t b = static_cast<std::int32_t>(g); b != -1; b = next[b]) inner[inner_size++] = b;
        // The representative, first in its list, is active: its cells
        // follow the layout. Every later member's row is full.
        const auto add_first = [&](Sum &s, std::int32_t a) {
            const bool a_target = target_[a] != 0;
            for (std::int32_t j = 0; j < inner_size; ++j) s.add(w[cell(a, inner[j], a_target)], missing);
        };
        const auto add_row = [&](Sum &s, std::int32_t a) {
            const double *row = w + static_cast<std::size_t>(a) * n;
            for (std::int32_t j = 0; j < inner_size; ++j) s.add(row[inner[j]], missing);
        };
        std::int32_t i = below;
        for (; i + 1 < count; i += 2) {
            const Run r0 = run_of(i), r1 = run_of(i + 1);
            const std::int32_t both = std::min(r0.size, r1.size);
            Sum s0{0.0, 0}, s1{0.0, 0};
            add_first(s0, r0.members[0]);
            add_first(s1, r1.members[0]);
            std::int32_t t = 1;
            for (; t < both && !(s0.lost && s1.lost); ++t) {
                const double *row0 = w + static_cast<std::size_t>(r0.members[t]) * n;
                const double *row1 = w + static_cast<std::size_t>(r1.members[t]) * n;
                for (std::int32_t j = 0; j < inner_size; ++j) {
                    s0.add(row0[inner[j]], missing);
                    s1.add(row1[inner[j]], missing);
                }
            }
            for (std::int32_t u = t; u < r0.size && !s0.lost; ++u) add_row(s0, r0.members[u]);
            for (std::int32_t u = t; u < r1.size && !s1.lost; ++u) add_row(s1, r1.members[u]);
            s0.store(acc[i], bad[i]);
            s1.store(acc[i + 1], bad[i + 1]);
        }
        if (i < count) {
            const Run r = run_of(i);
            Sum s0{0.0, 0};
            add_first(s0, r.members[0]);
            for (std::int32_t u = 1; u < r.size && !s0.lost; ++u) add_row(s0, r.members[u]);
            s0.store(acc[i], bad[i]);
        }
        for (i = 0; i < count; ++i) {
            const std::int32_t h = list[i];
            // The size product is a 32-bit integer; it stays below n*n/4.
            const std::int32_t pairs = size_[h] * size_[g];
            const double s = bad[i] ? 0.0 : 1.0 / (acc[i] / pairs);
            w_[h > g || !target_[h] ? at(h, g) : at(g, h)] = s;
            partner_value_[h] = s > 0.0 ? s : 0.0;
        }
    }

    const double *input_;
    std::int32_t n_;
    double missing_;
    PairSlots slots_;
    Scratch<double> w_;
    Scratch<double> row_;
    Scratch<double> row_f_;
    Scratch<double> partner_value_;  // what the indexes hold for (g, h), by partner h, after a merge
    Scratch<double> acc_;
    Scratch<std::int32_t> next_;  // member lists, linked from the representative
    Scratch<std::int32_t> tail_;
    Scratch<std::int32_t> size_;
    Scratch<std::int32_t> actives_;  // partners of the merged cluster, grouped by kind
    Scratch<std::int32_t> members_;  // the merged cluster's members, in order
    Scratch<unsigned char> active_;
    Scratch<unsigned char> target_;
    Scratch<unsigned char> abandoned_;
    Scratch<std::int32_t> flat_;       // partners' members, run after run
    Scratch<std::int32_t> run_start_;  // where each partner's run starts
    std::int32_t flat_used_ = 0;
    Scratch<std::uint16_t> codes_;  // score group of each slot
    ScoreBuckets buckets_;
    RowBounds rows_;
    std::vector<Group> groups_;     // the draw's groups, kept for their storage
};

}  // namespace

bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                 std::uint32_t seed, const Probe &probe) {
    if (n <= 0) return true;
    Clustering clustering(distances, n, missing);
    if (!clustering.init()) return false;
    DrawGenerator gen(seed);
    if (!clustering.run(gen, probe)) return false;
    clustering.add_histogram(size_counts);
    return true;
}

}  // namespace quorvex::cluster
