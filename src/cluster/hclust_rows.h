// Per-row bounds of the randomised clustering's scores, and the directory a
// pass's tries look their candidate up in. A row is the run of slots of one
// lower cluster e (pairs e < f).
//
// Most tries are rejected: their threshold lies far above the drawn
// candidate's score. A try only needs its candidate's row to learn that
// its score cannot reach the threshold, and the few rows with the highest
// bounds, checked first, settle most tries without finding the row at all.
#pragma once

#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

// An upper bound of each row's slot values, with the partner that held it.
// A row whose bound's partner lost its value keeps the bound (still above
// every value of the row) and is marked loose until it is recomputed.
class RowBounds {
public:
    bool init(std::int64_t n) {
        const auto rows = static_cast<std::size_t>(n);
        bound_ = try_scratch<double>(rows);
        arg_ = try_scratch<std::int32_t>(rows);
        loose_ = try_scratch<unsigned char>(rows);
        return bound_ && arg_ && loose_;
    }

    double bound(std::int64_t e) const { return bound_[e]; }
    bool loose(std::int64_t e) const { return loose_[e] != 0; }

    // The exact maximum of row e, held by partner h.
    void set_exact(std::int64_t e, double max, std::int64_t h) {
        bound_[e] = max;
        arg_[e] = static_cast<std::int32_t>(h);
        loose_[e] = 0;
    }

    // Slot (e, h) now holds v. A value reaching the bound is the row's
    // exact maximum, as the bound is above every other value.
    void note(std::int64_t e, std::int64_t h, double v) {
        if (v >= bound_[e]) set_exact(e, v, h);
        else if (arg_[e] == h) loose_[e] = 1;
    }

private:
    Scratch<double> bound_;
    Scratch<std::int32_t> arg_;
    Scratch<unsigned char> loose_;
};

// Where each row's candidates start in the candidate order, a bound for
// each bucket of consecutive candidate ranks, and the kTop rows with the
// highest bounds. Rebuilt at the start of every pass from the row counts and
// bounds. A bucket's bound is the largest bound of the rows it overlaps, so
// one load rejects a try whose whole neighbourhood scores below its
// threshold; buckets are a power of two of ranks wide, so that a rank's
// bucket is a shift away.
class RowDirectory {
public:
    static constexpr int kTop = 16;

    bool init(std::int64_t n) {
        const auto rows = static_cast<std::size_t>(n);
        n_ = n;
        buckets_ = 4 * rows + 4;
        row_ = try_scratch<std::int32_t>(rows + 1);
        start_ = try_scratch<std::int64_t>(rows + 1);
        bucket_bound_ = try_scratch<double>(buckets_);
        bucket_row_ = try_scratch<std::int32_t>(buckets_ + 1);
        return row_ && start_ && bucket_bound_ && bucket_row_;
    }

    // The kTop rows with candidates and the highest bounds; count(e) and
    // bound(e) give each row's candidate count and bound.
    template <class Count, class Bound>
    void select_top(Count count, Bound bound) {
        top_size_ = 0;
        for (std::int64_t e = 0; e < n_; ++e)
            if (count(e) != 0) offer(e, bound(e));
    }

    // The rows' first ranks and the buckets, for the tries of one pass.
    template <class Count, class Bound>
    void index(Count count, Bound bound) {
        std::int64_t running = 0;
        used_ = 0;
        for (std::int64_t e = 0; e < n_; ++e) {
            const std::int64_t c = count(e);
            if (c == 0) continue;
            row_[used_] = static_cast<std::int32_t>(e);
            start_[used_++] = running;
            running += c;
        }
        start_[used_] = running;
        if (running != 0) index_buckets(bound, running);
    }

    int top_size() const { return top_size_; }
    std::int64_t top_row(int j) const { return top_[j].row; }
    double top_bound(int j) const { return top_[j].bound; }

    // A bound of the score of the candidate of rank k.
    double bucket_bound(std::int64_t k) const { return bucket_bound_[static_cast<std::size_t>(k) >> shift_]; }

    // The row holding the candidate of rank k, and that row's first rank.
    std::int64_t row_of(std::int64_t k, std::int64_t &first_rank) const {
        const std::size_t b = static_cast<std::size_t>(k) >> shift_;
        const std::int64_t *lo = start_.get() + bucket_row_[b];
        const std::int64_t *hi = start_.get() + bucket_row_[b + 1] + 1;
        const std::int64_t r = (std::upper_bound(lo, hi, k) - start_.get()) - 1;
        first_rank = start_[r];
        return row_[r];
    }

private:
    struct Top {
        double bound;
        std::int64_t row;
    };

    // Keeps the kTop highest bounds, sorted, by insertion.
    void offer(std::int64_t e, double bound) {
        if (top_size_ == kTop && !(bound > top_[kTop - 1].bound)) return;
        int j = top_size_ < kTop ? top_size_++ : kTop - 1;
        for (; j > 0 && top_[j - 1].bound < bound; --j) top_[j] = top_[j - 1];
        top_[j] = {bound, e};
    }

    // Buckets of 2^shift ranks, as narrow as the bucket count allows; each
    // notes the first row that reaches into it.
    template <class Bound>
    void index_buckets(Bound bound, std::int64_t total) {
        shift_ = 0;
        while (static_cast<std::size_t>(total - 1) >> shift_ >= buckets_) ++shift_;
        const std::size_t used_buckets = (static_cast<std::size_t>(total - 1) >> shift_) + 1;
        for (std::size_t b = 0; b < used_buckets; ++b) bucket_bound_[b] = 0.0;
        std::size_t next = 0;  // first bucket no row has reached yet
        for (std::int32_t r = 0; r < used_; ++r) {
            const double v = bound(row_[r]);
            const std::size_t first = static_cast<std::size_t>(start_[r]) >> shift_;
            const std::size_t last = static_cast<std::size_t>(start_[r + 1] - 1) >> shift_;
            for (std::size_t b = first; b <= last; ++b) bucket_bound_[b] = std::max(bucket_bound_[b], v);
            for (; next <= last; ++next) bucket_row_[next] = r;
        }
        bucket_row_[used_buckets] = used_ - 1;
    }

    std::int64_t n_ = 0;
    std::size_t buckets_ = 0;
    unsigned shift_ = 0;
    std::int32_t used_ = 0;                // rows with candidates
    Scratch<std::int32_t> row_;            // those rows, ascending
    Scratch<std::int64_t> start_;          // rank of each one's first candidate, then the total
    Scratch<double> bucket_bound_;
    Scratch<std::int32_t> bucket_row_;     // first row reaching into each bucket
    Top top_[kTop] = {};
    int top_size_ = 0;
};

}  // namespace quorvex::cluster
