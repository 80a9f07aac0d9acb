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
      heap_(try_scratch<Entry>(static_cast<std::size_t>(count + 1))),
      ok_(keys_ && companions_ && heap_) {}

void NearestCandidates::find(std::int64_t i, std::int32_t *candidates, double *distances) {
    fill_row(i);
    if (!select_distinct(i + 1 == n_ ? 0 : i + 1, candidates, distances)) sort_row(i, candidates, distances);
}

void NearestCandidates::find_by_sort(std::int64_t i, std::int32_t *candidates, double *distances) {
    fill_row(i);
    sort_row(i, candidates, distances);
}

void NearestCandidates::fill_row(std::int64_t i) {
    // The point itself gets a key above every distance, so that it sorts
    // after the others; +inf does that for any finite distances.
    const double *xi = points_ + i * dim_;
    std::int64_t j = 0;
    // Four distances at a time, each still summed over its coordinates in
    // order: the interleaving only gives the processor independent work.
    for (; j + 4 <= n_; j += 4) {
        const double *a = points_ + j * dim_;
        const double *b = a + dim_;
        const double *c = b + dim_;
        const double *d = c + dim_;
        double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
        for (std::int64_t k = 0; k < dim_; ++k) {
            const double ta = xi[k] - a[k], tb = xi[k] - b[k], tc = xi[k] - c[k], td = xi[k] - d[k];
            sa += ta * ta;
            sb += tb * tb;
            sc += tc * tc;
            sd += td * td;
        }
        keys_[j] = std::sqrt(sa);
        keys_[j + 1] = std::sqrt(sb);
        keys_[j + 2] = std::sqrt(sc);
        keys_[j + 3] = std::sqrt(sd);
    }
    for (; j < n_; ++j) keys_[j] = point_distance(xi, points_ + j * dim_, dim_);
    keys_[i] = std::numeric_limits<double>::infinity();
}

// When the count + 1 smallest keys of the row are distinct and no key is NaN,
// the sort leaves the first `count` of them in ascending order whatever its
// tie rule, so any selection gives its result. Returns false otherwise.
bool NearestCandidates::select_distinct(std::int64_t first, std::int32_t *candidates, double *distances) {
    // A max-heap on key of the count + 1 smallest keys seen so far: a key
    // enters only below the largest of them.
    const auto by_key = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    const double *keys = keys_.get();
    Entry *heap = heap_.get();
    std::int64_t size = 0;
    const auto visit = [&](std::int64_t j) {
        const double d = keys[j];
        if (d != d) return false;
        if (size < kept_) {
            heap[size++] = Entry{d, static_cast<std::int32_t>(j)};
            if (size == kept_) std::make_heap(heap, heap + size, by_key);
        } else if (d < heap[0].key) {
            // Replace the top and sift the new entry down.
            std::int64_t at = 0;
            for (;;) {
                std::int64_t child = 2 * at + 1;
                if (child >= size) break;
                if (child + 1 < size && heap[child].key < heap[child + 1].key) ++child;
                if (!(d < heap[child].key)) break;
                heap[at] = heap[child];
                at = child;
            }
            heap[at] = Entry{d, static_cast<std::int32_t>(j)};
        }
        return true;
    };
    // The scan starts just after the point itself: where the cloud's order
    // follows space (sorted data), the nearest come first and the heap's
    // bound tightens at once. The result does not depend on the scan order.
    const std::int64_t ranges[2][2] = {{first, n_}, {0, first}};
    for (const auto &range : ranges)
        for (std::int64_t j = range[0]; j < range[1]; ++j)
            if (!visit(j)) return false;
    if (size < kept_) return false;
    std::sort_heap(heap, heap + size, by_key);
    for (std::int64_t l = 0; l + 1 < kept_; ++l)
        if (!(heap[l].key < heap[l + 1].key)) return false;
    for (std::int64_t l = 0; l < count_; ++l) {
        candidates[l] = heap[l].point;
        distances[l] = heap[l].key;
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
