// The caller's distances of the randomised clustering, in either of the two
// forms a host holds them: the n x n matrix, or the condensed form that
// stores each pair e < f once, by rows (e ascending, then f), which is the
// slot order of PairSlots.
#pragma once

#include "cluster/hclust/pair_slots.h"

#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

class Distances {
public:
    static Distances square(const double *data, std::int64_t n) { return Distances(data, n, false); }
    static Distances condensed(const double *data, std::int64_t n) { return Distances(data, n, true); }

    std::int64_t n() const { return n_; }
    bool is_condensed() const { return condensed_; }
    const double *data() const { return data_; }

    // Row a past the diagonal: upper(a)[b - a - 1] is the distance of a < b.
    const double *upper(std::int64_t a) const {
        if (!condensed_) return data_ + static_cast<std::size_t>(a) * static_cast<std::size_t>(n_ + 1) + 1;
        return data_ + PairSlots(n_).row_start(a);
    }

    // The distance of a and b, a != b; in the condensed form that of the
    // pair min(a, b) < max(a, b), as its square matrix is symmetric.
    double at(std::int64_t a, std::int64_t b) const {
        if (!condensed_) return data_[static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) + b];
        return a < b ? data_[PairSlots(n_).slot(a, b)] : data_[PairSlots(n_).slot(b, a)];
    }

private:
    Distances(const double *data, std::int64_t n, bool condensed) : data_(data), n_(n), condensed_(condensed) {}

    const double *data_;
    std::int64_t n_;
    bool condensed_;
};

}  // namespace quorvex::cluster
