#include "cluster/hclust/rescore.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::cluster {

bool Rescore::init(std::int64_t n) {
    const auto points = static_cast<std::size_t>(n);
    list_ = try_scratch<std::int32_t>(points);
    inner_ = try_scratch<std::int32_t>(points);
    flat_ = try_scratch<std::int32_t>(points);
    run_start_ = try_scratch<std::int32_t>(points);
    acc_ = try_scratch<double>(points);
    marked_ = try_scratch<unsigned char>(points);
    return list_ && inner_ && flat_ && run_start_ && acc_ && marked_;
}

void Rescore::run(std::int64_t g, double *partner_value) {
    const Partners p = partition(g);
    sum_above(g, p);
    sum_singles_below(g, p);
    sum_larger_below(g, p);
    store(g, p, partner_value);
}

Rescore::Partners Rescore::partition(std::int64_t g) {
    const std::int64_t n = storage_.n();
    std::int32_t *list = list_.get();
    Partners p{};
    std::int32_t count = 0;
    for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n; ++h)
        if (clusters_.active(h) && clusters_.size(h) == 1) list[count++] = h;
    p.singles_above = count;
    for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n; ++h)
        if (clusters_.active(h) && clusters_.size(h) > 1) list[count++] = h;
    p.above = count;
    for (std::int32_t h = 0; h < g; ++h)
        if (clusters_.active(h) && clusters_.size(h) == 1) list[count++] = h;
    p.below = count;
    for (std::int32_t h = 0; h < g; ++h)
        if (clusters_.active(h) && clusters_.size(h) > 1) list[count++] = h;
    p.count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        acc_[i] = 0.0;
        marked_[i] = 0;
    }
    flat_used_ = 0;
    flatten_runs(p.singles_above, p.above);
    flatten_runs(p.below, p.count);
    return p;
}

// Appends the member lists of partners list[from..to) to one array
// (emptied for each merge): the sums then walk arrays instead of chasing
// links, and two sums advance side by side, as one sum alone waits on
// each addition.
void Rescore::flatten_runs(std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i < to; ++i) {
        run_start_[i] = flat_used_;
        clusters_.for_members(list_[i], [&](std::int32_t b) { flat_[flat_used_++] = b; });
    }
}

// Adds W(a, h) = read(h) to the running sum of every singleton partner h
// among partners [from, to).
template <class Read>
[[gnu::always_inline]] inline void Rescore::add_to_singles(std::int32_t from, std::int32_t to, Read read) {
    const double missing = storage_.missing();
    const std::int32_t *list = list_.get();
    double *acc = acc_.get();
    unsigned char *marked = marked_.get();
    for (std::int32_t i = from; i < to; ++i) {
        const double t = read(list[i]);
        marked[i] |= static_cast<unsigned char>(t == missing);
        acc[i] += t;
    }
}

// Adds W(a, b) = read(b) for every member b of partners [from, to) to
// their running sums, in member order, two partners side by side.
template <class Read>
void Rescore::add_to_runs(std::int32_t from, std::int32_t to, Read read) {
    const double missing = storage_.missing();
    double *acc = acc_.get();
    unsigned char *marked = marked_.get();
    std::int32_t i = from;
    for (; i + 1 < to; i += 2) {
        const Run r0 = run_of(i), r1 = run_of(i + 1);
        const std::int32_t both = std::min(r0.size, r1.size);
        Sum s0{acc[i], marked[i]}, s1{acc[i + 1], marked[i + 1]};
        for (std::int32_t t = 0; t < both; ++t) {
            s0.add(read(r0.members[t]), missing);
            s1.add(read(r1.members[t]), missing);
        }
        for (std::int32_t t = both; t < r0.size; ++t) s0.add(read(r0.members[t]), missing);
        for (std::int32_t t = both; t < r1.size; ++t) s1.add(read(r1.members[t]), missing);
        s0.store(acc[i], marked[i]);
        s1.store(acc[i + 1], marked[i + 1]);
    }
    if (i < to) {
        const Run r = run_of(i);
        Sum s0{acc[i], marked[i]};
        for (std::int32_t t = 0; t < r.size; ++t) s0.add(read(r.members[t]), missing);
        s0.store(acc[i], marked[i]);
    }
}

// Clusters above g: g's members outside, so one pass over them, reading
// row a.
void Rescore::sum_above(std::int64_t g, const Partners &p) {
    const PairStorage &w = storage_;
    clusters_.for_members(g, [&](std::int32_t a) {
        // A singleton is not a target, so row(a) holds W(a, h).
        const double *row = w.row(a);
        add_to_singles(0, p.singles_above, [row](std::int32_t h) { return row[h]; });
        if (a == g) {
            const bool a_target = w.target(a);
            add_to_runs(p.singles_above, p.above, [&](std::int32_t b) { return w.w(a, b, a_target); });
        } else {
            add_to_runs(p.singles_above, p.above, [row](std::int32_t b) { return row[b]; });
        }
    });
}

// Singletons below g: theirs outside, a single member, so the sums run
// over g's members, one pass for all of them.
void Rescore::sum_singles_below(std::int64_t g, const Partners &p) {
    clusters_.for_members(g, [&](std::int32_t b) {
        // A singleton is not a target.
        const PairStorage::Line line = storage_.towards_non_targets(b);
        add_to_singles(p.above, p.below,
                       [line](std::int32_t h) { return line.base[static_cast<std::size_t>(h) * line.stride]; });
    });
}

// Larger clusters below g: theirs outside, pair by pair, each of their
// members reading row a at g's members.
void Rescore::sum_larger_below(std::int64_t g, const Partners &p) {
    if (p.below == p.count) return;
    const double missing = storage_.missing();
    const PairStorage &w = storage_;
    double *acc = acc_.get();
    unsigned char *marked = marked_.get();
    std::int32_t *inner = inner_.get();
    std::int32_t inner_size = 0;
    clusters_.for_members(g, [&](std::int32_t b) { inner[inner_size++] = b; });
    // The representative, first in its list, is active: its cells follow
    // the layout. Every later member's row is full.
    const auto add_first = [&](Sum &s, std::int32_t a) {
        const bool a_target = w.target(a);
        for (std::int32_t j = 0; j < inner_size; ++j) s.add(w.w(a, inner[j], a_target), missing);
    };
    const auto add_row = [&](Sum &s, std::int32_t a) {
        const double *row = w.row(a);
        for (std::int32_t j = 0; j < inner_size; ++j) s.add(row[inner[j]], missing);
    };
    std::int32_t i = p.below;
    for (; i + 1 < p.count; i += 2) {
        const Run r0 = run_of(i), r1 = run_of(i + 1);
        const std::int32_t both = std::min(r0.size, r1.size);
        Sum s0{0.0, 0}, s1{0.0, 0};
        add_first(s0, r0.members[0]);
        add_first(s1, r1.members[0]);
        std::int32_t t = 1;
        for (; t < both && !(s0.marked && s1.marked); ++t) {
            const double *row0 = w.row(r0.members[t]);
            const double *row1 = w.row(r1.members[t]);
            for (std::int32_t j = 0; j < inner_size; ++j) {
                s0.add(row0[inner[j]], missing);
                s1.add(row1[inner[j]], missing);
            }
        }
        for (std::int32_t u = t; u < r0.size && !s0.marked; ++u) add_row(s0, r0.members[u]);
        for (std::int32_t u = t; u < r1.size && !s1.marked; ++u) add_row(s1, r1.members[u]);
        s0.store(acc[i], marked[i]);
        s1.store(acc[i + 1], marked[i + 1]);
    }
    if (i < p.count) {
        const Run r = run_of(i);
        Sum s0{0.0, 0};
        add_first(s0, r.members[0]);
        for (std::int32_t u = 1; u < r.size && !s0.marked; ++u) add_row(s0, r.members[u]);
        s0.store(acc[i], marked[i]);
    }
}

void Rescore::store(std::int64_t g, const Partners &p, double *partner_value) {
    for (std::int32_t i = 0; i < p.count; ++i) {
        const std::int64_t h = list_[i];
        const double s = marked_[i] ? 0.0 : mean_score(acc_[i], clusters_.size(h) * clusters_.size(g));
        storage_.pair_to_write(std::min(g, h), std::max(g, h)) = s;
        partner_value[h] = s > 0.0 ? s : 0.0;
    }
}

}  // namespace quorvex::cluster
