#include "cluster/hclust_storage.h"

#include "cluster/huge_pages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace quorvex::cluster {

bool PairStorage::init(const double *distances, std::int64_t n, double missing) {
    n_ = n;
    missing_ = caller_missing_ = missing;
    const auto points = static_cast<std::size_t>(n);
    w_ = try_large_scratch<double>(points * points);
    target_ = try_scratch<unsigned char>(points);
    row_ = try_scratch<double>(points);
    row_f_ = try_scratch<double>(points);
    change_ = try_scratch<double>(points);
    if (!w_ || !target_ || !row_ || !row_f_ || !change_) return false;
    std::memcpy(w_.get(), distances, points * points * sizeof(double));
    return true;
}

// The markers in W become -inf, the smallest value, so that a merge is a
// plain minimum: no other W is infinite here, and no W is NaN. Only the
// upper triangle holds W; the lower one's cells of pairs that met a marker
// are never read.
void PairStorage::use_symmetric(bool markers) {
    symmetric_ = true;
    if (!markers) return;
    constexpr double kMarker = -std::numeric_limits<double>::infinity();
    for (std::int64_t a = 0; a < n_; ++a) {
        double *row = w_.get() + at(a, 0);
        for (std::int64_t b = a + 1; b < n_; ++b) row[b] = row[b] == missing_ ? kMarker : row[b];
    }
    missing_ = kMarker;
}

void PairStorage::merge(std::int64_t g, std::int64_t f, const Clusters &clusters) {
    if (symmetric_) merge_symmetric(g, f);
    else merge_targets(g, f, clusters);
}

// Row g's cells lie down column g above g and along row g below it, f's
// likewise; so three stretches, each with a fixed stride. Merged clusters
// keep their lowest point, so g and f tend to be low and the strided
// stretches short. The cells (g, f) and (f, g) lie inside the merged
// cluster and are never read again.
void PairStorage::merge_symmetric(std::int64_t g, std::int64_t f) {
    double *w = w_.get();
    const auto column = static_cast<std::size_t>(n_);
    double *row_g = w + at(g, 0);
    const double *row_f = w + at(f, 0);
    for (std::int64_t l = 0; l < g; ++l) {
        if (l + kAhead < g) {
            prefetch(w + at(l + kAhead, g));
            prefetch(w + at(l + kAhead, f));
        }
        double *row_l = w + static_cast<std::size_t>(l) * column;
        merge_cell(l, row_l[g], row_l[f]);
    }
    for (std::int64_t l = g + 1; l < f; ++l) {
        if (l + kAhead < f) prefetch(w + at(l + kAhead, f));
        merge_cell(l, row_g[l], w[at(l, f)]);
    }
    for (std::int64_t l = f + 1; l < n_; ++l) merge_cell(l, row_g[l], row_f[l]);
    change_[g] = change_[f] = 0.0;
    target_[g] = 1;
}

// The upper triangle holds W everywhere, in both layouts, with the caller's
// marker again. A lower cell (a, b) must hold W unless b is a target and a
// is active: then it is the pair's score cell, written by the rescore that
// follows.
void PairStorage::leave_symmetric(const Clusters &clusters) {
    constexpr std::int64_t kTile = 32;  // the column reads stay in cache
    double *w = w_.get();
    for (std::int64_t b0 = 0; b0 < n_; b0 += kTile)
        for (std::int64_t a0 = b0; a0 < n_; a0 += kTile)
            for (std::int64_t b = b0; b < std::min(n_, b0 + kTile); ++b)
                for (std::int64_t a = std::max(b + 1, a0); a < std::min(n_, a0 + kTile); ++a) {
                    double &upper = w[at(b, a)];
                    if (upper == missing_) upper = caller_missing_;
                    if (!clusters.active(a) || !target_[b]) w[at(a, b)] = upper;
                }
    missing_ = caller_missing_;
    symmetric_ = false;
}

// All of rows g and f is read before any of it is written, as the write may
// move cells between the two halves of the layout.
void PairStorage::merge_targets(std::int64_t g, std::int64_t f, const Clusters &clusters) {
    const bool g_target = target_[g] != 0, f_target = target_[f] != 0;
    for (std::int64_t l = 0; l < n_; ++l) {
        if (l + kAhead < n_) {
            prefetch(&w_[cell(g, l + kAhead, g_target)]);
            prefetch(&w_[cell(f, l + kAhead, f_target)]);
        }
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
    // Column g mirrors the new row; g counts as a target from here on.
    target_[g] = 1;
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
