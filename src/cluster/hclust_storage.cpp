#include "cluster/hclust_storage.h"

#include <cstring>
#include <new>

namespace quorvex::cluster {

bool PairStorage::init(const double *distances, std::int64_t n, double missing) {
    n_ = n;
    missing_ = missing;
    const auto points = static_cast<std::size_t>(n);
    w_ = Scratch<double>(new (std::nothrow) double[points * points]);
    target_ = try_scratch<unsigned char>(points);
    row_ = try_scratch<double>(points);
    old_row_ = try_scratch<double>(points);
    row_f_ = try_scratch<double>(points);
    if (!w_ || !target_ || !row_ || !old_row_ || !row_f_) return false;
    std::memcpy(w_.get(), distances, points * points * sizeof(double));
    return true;
}

// All of rows g and f is read before any of it is written, as the write may
// move cells between the two layouts.
void PairStorage::merge(std::int64_t g, std::int64_t f, const Clusters &clusters) {
    const bool g_target = target_[g] != 0, f_target = target_[f] != 0;
    for (std::int64_t l = 0; l < n_; ++l) {
        if (l + kAhead < n_) {
            prefetch(&w_[cell(g, l + kAhead, g_target)]);
            prefetch(&w_[cell(f, l + kAhead, f_target)]);
        }
        const double v = w_[cell(g, l, g_target)];
        const double u = w_[cell(f, l, f_target)];
        old_row_[l] = v;
        row_f_[l] = u;
        row_[l] = v == missing_ || u == missing_ ? missing_ : (v > u ? u : v);
    }
    // f leaves the active clusters: its row becomes a full copy of
    // W(f, .), over its cells that held scores or nothing.
    double *row_f = w_.get() + at(f, 0);
    for (std::int64_t l = 0; l < n_; ++l)
        if (l != f) row_f[l] = row_f_[l];
    target_[g] = 1;
    // Column g mirrors the new row.
    for (std::int64_t l = 0; l < n_; ++l) {
        if (l + kAhead < n_) {
            prefetch(&w_[cell(g, l + kAhead, true)]);
            prefetch(&w_[at(l + kAhead, g)]);
        }
        if (l == g) continue;
        w_[cell(g, l, true)] = row_[l];
        if (!clusters.active(l) || l == f) w_[at(l, g)] = row_[l];  // keeps inactive rows full
    }
}

}  // namespace quorvex::cluster
