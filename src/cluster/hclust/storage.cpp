#include "cluster/hclust/storage.h"

#include "cluster/hclust/huge_pages.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace quorvex::cluster {

bool PairStorage::init(std::int64_t n, double missing) {
    n_ = n;
    missing_ = caller_missing_ = missing;
    const auto points = static_cast<std::size_t>(n);
    target_ = try_scratch<unsigned char>(points);
    row_ = try_scratch<double>(points);
    row_f_ = try_scratch<double>(points);
    change_ = try_scratch<double>(points);
    return target_ && row_ && row_f_ && change_;
}

// The array is left unwritten: a cell is written before it is read, as a
// W when its slot gets a target, as a sum when its slot becomes that of
// two keepers.
bool PairStorage::hold_compact(const Distances &distances, const Clusters &clusters) {
    w_ = try_large_scratch<double>(static_cast<std::size_t>(slots_.count()));
    keeper_ = try_scratch_for_overwrite<std::int32_t>(static_cast<std::size_t>(n_));
    if (!w_ || !keeper_) return false;
    for (std::int64_t e = 0; e < n_; ++e) keeper_[e] = static_cast<std::int32_t>(e);
    input_ = distances.data();
    clusters_ = &clusters;
    symmetric_ = compact_ = true;
    return true;
}

// From the condensed form the square matrix is written out, its diagonal
// 0.0: a merge reads W(g, g) and W(f, f) only into cells inside the merged
// cluster, which no score reads.
bool PairStorage::hold_targets(const Distances &distances) {
    const auto points = static_cast<std::size_t>(n_);
    w_ = try_large_scratch<double>(points * points);
    if (!w_) return false;
    double *w = w_.get();
    if (!distances.is_condensed()) {
        std::memcpy(w, distances.data(), points * points * sizeof(double));
        return true;
    }
    for (std::int64_t a = 0; a < n_; ++a) {
        const double *row = distances.upper(a);
        w[at(a, a)] = 0.0;
        for (std::int64_t b = a + 1; b < n_; ++b) w[at(a, b)] = w[at(b, a)] = row[b - a - 1];
    }
    return true;
}

// The markers in W become -inf, the smallest value, so that a merge is a
// plain minimum: no other W is infinite here, and no W is NaN. The sums of
// marked pairs are never read. Markers are selected by bits, as
// a branch on each would be mispredicted as often as they come.
bool PairStorage::hold_symmetric(const Distances &distances, bool markers) {
    const auto marker = std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity());
    const auto points = static_cast<std::size_t>(n_);
    w_ = try_large_scratch<double>(points * points);
    if (!w_) return false;
    symmetric_ = true;
    double *cell = w_.get();
    for (std::int64_t a = 0; a < n_; ++a) {
        const double *row = distances.upper(a);
        if (!markers) {
            for (std::int64_t b = a + 1; b < n_; ++b, cell += 2) cell[0] = cell[1] = row[b - a - 1];
            continue;
        }
        for (std::int64_t b = a + 1; b < n_; ++b, cell += 2) {
            const double t = row[b - a - 1];
            const std::uint64_t marked = 0 - static_cast<std::uint64_t>(t == missing_);
            cell[0] = std::bit_cast<double>((marker & marked) | (std::bit_cast<std::uint64_t>(t) & ~marked));
            cell[1] = t;
        }
    }
    if (markers) missing_ = std::bit_cast<double>(marker);
    return true;
}

void PairStorage::merge(std::int64_t g, std::int64_t f, const Clusters &clusters) {
    if (compact_)
        merge_compact(g, f);
    else if (symmetric_)
        merge_symmetric(g, f);
    else
        merge_targets(g, f, clusters);
}

// Row g's cells lie a row apart for the points below g and along row g
// past it, f's likewise; so three stretches. Merged clusters keep their
// lowest point, so g and f tend to be low and the stretches a row apart
// short. The cell of (g, f) lies inside the merged cluster and is never
// read again.
//
// A row apart, the cells of (l, b) and (l + 1, b) are 2 (n - l - 2) doubles
// apart, which the walks add rather than form each position anew.
void PairStorage::merge_symmetric(std::int64_t g, std::int64_t f) {
    double *w = w_.get();
    const auto row_step = [this](std::int64_t l) { return 2 * static_cast<std::size_t>(n_ - l - 2); };
    const auto apart = static_cast<std::size_t>(2 * (f - g));  // (l, f) from (l, g), in one row l < g
    std::size_t pos = g > 0 ? w_cell(0, g) : 0, ahead = kAhead < g ? w_cell(kAhead, g) : 0;
    for (std::int64_t l = 0; l < g; ++l) {
        if (l + kAhead < g) {
            prefetch(w + ahead);
            prefetch(w + ahead + apart);
            ahead += row_step(l + kAhead);
        }
        merge_cell(l, w[pos], w[pos + apart]);
        pos += row_step(l);
    }
    double *at_g = w + w_cell(g, g + 1);  // W(g, l) for l = g + 1 on, every second double
    pos = g + 1 < f ? w_cell(g + 1, f) : 0;
    ahead = g + 1 + kAhead < f ? w_cell(g + 1 + kAhead, f) : 0;
    for (std::int64_t l = g + 1; l < f; ++l, at_g += 2) {
        if (l + kAhead < f) {
            prefetch(w + ahead);
            ahead += row_step(l + kAhead);
        }
        merge_cell(l, *at_g, w[pos]);
        pos += row_step(l);
    }
    if (f + 1 < n_) {
        at_g += 2;  // past W(g, f)
        const double *at_f = w + w_cell(f, f + 1);
        for (std::int64_t l = f + 1; l < n_; ++l, at_g += 2, at_f += 2) merge_cell(l, *at_g, *at_f);
    }
    change_[g] = change_[f] = 0.0;
    target_[g] = 1;
}

// The merged cluster keeps g's keeper, or when g was a singleton (about to
// become a target) f's. Row g is formed in row_, with the marker winning
// explicitly (the caller's marker may be any value); its change goes to
// change_ as in the symmetric layout, and is read only where no marker is.
void PairStorage::merge_compact(std::int64_t g, std::int64_t f) {
    before_ = {g, f, keeper_[g], keeper_[f], clusters_->size(g) == 1, clusters_->size(f) == 1};
    if (before_.g_single) keeper_[g] = keeper_[f];
    const double *c = w_.get();
    const unsigned char *target = target_.get();
    const unsigned char g_target = target[g], f_target = target[f];
    const auto row_step = [this](std::int64_t l) { return static_cast<std::size_t>(n_ - l - 2); };
    // The slots of (l, g) and (l, f) for l < g, then (g, l) and (l, f) for
    // g < l < f, then (g, l) and (f, l): positions that the walks advance.
    std::size_t at_g = g > 0 ? static_cast<std::size_t>(slots_.slot(0, g)) : 0;
    std::size_t at_f = static_cast<std::size_t>(slots_.slot(0, f));
    for (std::int64_t l = 0; l < g; ++l) {
        merge_compact_cell(l, c, target[l], g_target, f_target, at_g, at_f);
        at_g += row_step(l);
        at_f += row_step(l);
    }
    at_g = static_cast<std::size_t>(slots_.row_start(g));
    at_f = g + 1 < f ? static_cast<std::size_t>(slots_.slot(g + 1, f)) : 0;
    for (std::int64_t l = g + 1; l < f; ++l, ++at_g) {
        merge_compact_cell(l, c, target[l], g_target, f_target, at_g, at_f);
        at_f += row_step(l);
    }
    ++at_g;  // past (g, f)
    at_f = static_cast<std::size_t>(slots_.row_start(f));
    for (std::int64_t l = f + 1; l < n_; ++l, ++at_g, ++at_f)
        merge_compact_cell(l, c, target[l], g_target, f_target, at_g, at_f);
    // W(g, f) lies inside the merged cluster and is never read for a score;
    // it keeps its value, so that every cell of a target's row is written
    // (later merges of g read the whole row).
    row_[f] = compact_w(g, f);
    change_[g] = change_[f] = 0.0;
}

// Row g and its column, one cell per slot, all of them.
void PairStorage::finish_merge(std::int64_t g) {
    if (!compact_) return;
    double *w = w_.get();
    std::size_t at = g > 0 ? static_cast<std::size_t>(slots_.slot(0, g)) : 0;
    for (std::int64_t l = 0; l < g; ++l) {
        w[at] = row_[l];
        at += static_cast<std::size_t>(n_ - l - 2);
    }
    const std::int64_t start = slots_.row_start(g);
    for (std::int64_t l = g + 1; l < n_; ++l) w[start + (l - g - 1)] = row_[l];
    target_[g] = 1;
}

// Each W moves from its slot's cell to (a, b), in slot order, with the
// caller's marker again: (a, b) never lies past the cell of its own slot's
// sum, and so before the cells of every later slot (a n + b is at most
// 2 slot + 1). Then a lower cell (a, b) takes W unless b is a target and a
// is active: then it is the pair's score cell, written by the rescore that
// follows.
//
// The diagonal, which the symmetric layout does not hold, is written too,
// once every W has moved (the first W's cell is (0, 0)): a merge reads
// W(g, g) and W(f, f) with the rows and leaves their minimum in W(g, f),
// a cell inside the merged cluster that no score reads; the diagonal must
// hold a value for those reads all the same.
bool PairStorage::leave_symmetric(const Clusters &clusters) {
    if (compact_) {
        if (!leave_compact()) return false;
    } else {
        double *w = w_.get();
        std::size_t cell = 0;
        for (std::int64_t a = 0; a < n_; ++a)
            for (std::int64_t b = a + 1; b < n_; ++b, cell += 2) {
                const double v = w[cell];
                w[at(a, b)] = v == missing_ ? caller_missing_ : v;
            }
    }
    double *w = w_.get();
    for (std::int64_t a = 0; a < n_; ++a) w[at(a, a)] = 0.0;
    constexpr std::int64_t kTile = 32;  // the column reads stay in cache
    for (std::int64_t b0 = 0; b0 < n_; b0 += kTile)
        for (std::int64_t a0 = b0; a0 < n_; a0 += kTile)
            for (std::int64_t b = b0; b < std::min(n_, b0 + kTile); ++b)
                for (std::int64_t a = std::max(b + 1, a0); a < std::min(n_, a0 + kTile); ++a)
                    if (!clusters.active(a) || !target_[b]) w[at(a, b)] = w[at(b, a)];
    missing_ = caller_missing_;
    symmetric_ = false;
    return true;
}

// The compact layout's W, read before its array goes, fills the upper
// triangle of an n x n array of its own; its marker is the caller's.
bool PairStorage::leave_compact() {
    const auto points = static_cast<std::size_t>(n_);
    LargeScratch<double> square = try_large_scratch<double>(points * points);
    if (!square) return false;
    for (std::int64_t a = 0; a < n_; ++a)
        for (std::int64_t b = a + 1; b < n_; ++b) square[at(a, b)] = compact_w(a, b);
    w_ = std::move(square);
    compact_ = false;
    input_ = nullptr;
    return true;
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
