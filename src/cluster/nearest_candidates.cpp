#include "cluster/nearest_candidates.h"

#include <algorithm>
#include <limits>

#include "cluster/quick_sort.h"

namespace quorvex::cluster {

NearestCandidates::NearestCandidates(const double *points, std::int64_t n, std::int64_t dim,
                                     std::int64_t count)
    : points_(points), n_(n), dim_(dim), count_(count), kept_(count + 1),
      buffer_size_(std::min(n, std::max<std::int64_t>(4 * (count + 1), 256))),
      keys_(try_scratch<double>(static_cast<std::size_t>(n))),
      companions_(try_scratch<std::int32_t>(static_cast<std::size_t>(n))),
      buffer_(try_scratch<Entry>(static_cast<std::size_t>(buffer_size_))),
      ok_(keys_ && companions_ && buffer_) {}

void NearestCandidates::find(std::int64_t i, std::int32_t *candidates, double *distances) {
    // The point itself gets a key above every distance, so that it sorts
    // after the others; +inf does that for any finite distances.
    const double *xi = points_ + i * dim_;
    for (std::int64_t j = 0; j < n_; ++j)
        keys_[j] = j == i ? std::numeric_limits<double>::infinity()
                          : point_distance(xi, points_ + j * dim_, dim_);
    if (!select_distinct(candidates, distances)) sort_row(i, candidates, distances);
}

// When the count + 1 smallest keys of the row are distinct and no key is NaN,
// the sort leaves the first `count` of them in ascending order whatever its
// tie rule, so any selection gives its result. Returns false otherwise.
bool NearestCandidates::select_distinct(std::int32_t *candidates, double *distances) {
    const auto by_key = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    std::int64_t size = 0;
    bool bounded = false;
    double bound = 0.0;
    for (std::int64_t j = 0; j < n_; ++j) {
        const double d = keys_[j];
        if (d != d) return false;
        if (bounded && !(d < bound)) continue;
        buffer_[size++] = Entry{d, static_cast<std::int32_t>(j)};
        if (size == buffer_size_) {
            std::nth_element(buffer_.get(), buffer_.get() + (kept_ - 1), buffer_.get() + size, by_key);
            size = kept_;
            bound = buffer_[kept_ - 1].key;
            bounded = true;
        }
    }
    if (size < kept_) return false;
    std::nth_element(buffer_.get(), buffer_.get() + (kept_ - 1), buffer_.get() + size, by_key);
    std::sort(buffer_.get(), buffer_.get() + kept_, by_key);
    for (std::int64_t l = 0; l + 1 < kept_; ++l)
        if (!(buffer_[l].key < buffer_[l + 1].key)) return false;
    for (std::int64_t l = 0; l < count_; ++l) {
        candidates[l] = buffer_[l].point;
        distances[l] = buffer_[l].key;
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
