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

// Where each row's candidates start in the candidate order, and the kTop
// rows with the highest bounds, in descending order of bound. Rebuilt at the
// start of every pass, from the row counts and bounds.
class RowDirectory {
public:
    static constexpr int kTop = 16;

    bool init(std::int64_t n) {
        n_ = n;
        start_ = try_scratch<std::int64_t>(static_cast<std::size_t>(n));
        return start_ != nullptr;
    }

    // count(e) and bound(e) give each row's candidate count and bound.
    template <class Count, class Bound>
    void build(Count count, Bound bound) {
        std::int64_t running = 0;
        top_size_ = 0;
        for (std::int64_t e = 0; e < n_; ++e) {
            start_[e] = running;
            const std::int64_t c = count(e);
            running += c;
            if (c != 0) offer(e, bound(e), start_[e], c);
        }
    }

    int top_size() const { return top_size_; }
    bool full() const { return top_size_ == kTop; }
    double top_bound(int j) const { return top_[j].bound; }
    std::int64_t top_row(int j) const { return top_[j].row; }
    // Whether the candidate of rank k lies in the j-th top row.
    bool top_holds(int j, std::int64_t k) const {
        return static_cast<std::uint64_t>(k - top_[j].start) < static_cast<std::uint64_t>(top_[j].count);
    }

    std::int64_t start(std::int64_t e) const { return start_[e]; }

    // Row of the candidate of rank k: the last row starting at or before k
    // (a row without candidates starts where the next one does, so it is
    // never the last).
    std::int64_t row_of(std::int64_t k) const {
        const std::int64_t *first = start_.get();
        return (std::upper_bound(first, first + n_, k) - first) - 1;
    }

private:
    struct Top {
        double bound;
        std::int64_t row;
        std::int64_t start;
        std::int64_t count;
    };

    // Keeps the kTop highest bounds, sorted, by insertion.
    void offer(std::int64_t e, double bound, std::int64_t start, std::int64_t count) {
        if (top_size_ == kTop && !(bound > top_[kTop - 1].bound)) return;
        int j = top_size_ < kTop ? top_size_++ : kTop - 1;
        for (; j > 0 && top_[j - 1].bound < bound; --j) top_[j] = top_[j - 1];
        top_[j] = {bound, e, start, count};
    }

    std::int64_t n_ = 0;
    Scratch<std::int64_t> start_;
    Top top_[kTop] = {};
    int top_size_ = 0;
};

}  // namespace quorvex::cluster
