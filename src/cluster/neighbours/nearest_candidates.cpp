#include "cluster/neighbours/nearest_candidates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cluster/neighbours/quick_sort.h"

namespace quorvex::cluster {

NearestCandidates::NearestCandidates(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count)
    : points_(points),
      n_(n),
      dim_(dim),
      count_(count),
      kept_(count + 1),
      keys_(try_scratch<double>(static_cast<std::size_t>(n))),
      companions_(try_scratch<std::int32_t>(static_cast<std::size_t>(n))),
      slots_(try_scratch<KeyedPoint>(static_cast<std::size_t>(count + 1))),
      ok_(keys_ && companions_ && slots_) {}

void NearestCandidates::find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where) {
    fill_row(i);
    if (!select_distinct(i + 1 == n_ ? 0 : i + 1, candidates, distances)) sort_row(i, candidates, distances);
    locate(candidates, where);
}

void NearestCandidates::find_by_sort(std::int64_t i, std::int32_t *candidates, double *distances,
                                     const double **where) {
    fill_row(i);
    sort_row(i, candidates, distances);
    locate(candidates, where);
}

void NearestCandidates::locate(const std::int32_t *candidates, const double **where) const {
    for (std::int64_t l = 0; l < count_; ++l) where[l] = points_ + std::int64_t{candidates[l]} * dim_;
}

void NearestCandidates::fill_row(std::int64_t i) {
    // The point itself gets a key above every distance, so that it sorts
    // after the others; +inf does that for any finite distances.
    const double *xi = points_ + i * dim_;
    std::int64_t j = 0;
    for (; j + 4 <= n_; j += 4) {
        double sums[4];
        four_square_sums(xi, points_ + j * dim_, dim_, sums);
        for (std::int64_t u = 0; u < 4; ++u) keys_[j + u] = std::sqrt(sums[u]);
    }
    for (; j < n_; ++j) keys_[j] = point_distance(xi, points_ + j * dim_, dim_);
    keys_[i] = std::numeric_limits<double>::infinity();
}

// When the count + 1 smallest keys of the row are distinct and no key is NaN,
// the sort leaves the first `count` of them in ascending order whatever its
// tie rule, so any selection gives its result. Returns false otherwise.
bool NearestCandidates::select_distinct(std::int64_t first, std::int32_t *candidates, double *distances) {
    const double *keys = keys_.get();
    BoundedMaxHeap heap(slots_.get(), kept_);
    // The scan starts just after the point itself: where the cloud's order
    // follows space (sorted data), the nearest come first and the heap's
    // bound tightens at once. The result does not depend on the scan order.
    const std::int64_t ranges[2][2] = {{first, n_}, {0, first}};
    for (const auto &range : ranges)
        for (std::int64_t j = range[0]; j < range[1]; ++j) {
            const double d = keys[j];
            if (d != d) return false;
            heap.offer(d, static_cast<std::int32_t>(j));
        }
    if (!heap.full()) return false;
    heap.sort_ascending();
    const KeyedPoint *kept = heap.slots();
    for (std::int64_t l = 0; l + 1 < kept_; ++l)
        if (!(kept[l].key < kept[l + 1].key)) return false;
    for (std::int64_t l = 0; l < count_; ++l) {
        candidates[l] = kept[l].point;
        distances[l] = kept[l].key;
    }
    return true;
}

// Ties or NaN keys: the order is the sort's own. Only the first count + 1
// positions are needed (the point itself can sit among them when NaN keys
// make the order partial), so subranges beyond them are left unsorted.
void NearestCandidates::sort_row(std::int64_t i, std::int32_t *candidates, double *distances) {
    for (std::int64_t j = 0; j < n_; ++j) companions_[j] = static_cast<std::int32_t>(j);
    quick_sort_prefix(keys_.get(), companions_.get(), 0, n_ - 1, kept_);
    std::int64_t l = 0;
    for (std::int64_t pos = 0; l < count_; ++pos) {
        if (companions_[pos] == i) continue;
        candidates[l] = companions_[pos];
        distances[l] = keys_[pos];
        ++l;
    }
}

}  // namespace quorvex::cluster
