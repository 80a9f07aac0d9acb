#include "cluster/neighbours/kd_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex::cluster {

// Why pruning by box_bound never loses a point that the full scan would keep.
//
// The scan keys point p of query q by sqrt(S(p)), S(p) = the sum, from +0.0
// and over coordinates k in order, of t_k * t_k with t_k = q[k] - p[k], each
// operation rounded. box_bound computes B = the same sum with p[k] replaced by
// c_k = q[k] clamped to the node's box [lo_k, hi_k] (lo_k and hi_k are
// coordinates of points in the node, so c_k is one of q[k], lo_k, hi_k and
// no new rounding enters). Claim: B <= S(p) for every point p of the node.
//
// Every IEEE-754 basic operation is the exact result followed by a rounding
// that is monotone (x <= y implies round(x) <= round(y)); this holds over
// the whole range: gradual underflow through the subnormals, results that
// round to zero, and results beyond the largest finite value, which round to
// +inf. (It holds in every rounding mode, and flushing subnormals to zero is
// monotone too.) All inputs are finite, so no operation below sees a NaN:
// q[k] - p[k] of finite values is finite or +-inf, a square is >= +0.0 or
// +inf, and sums of such values never form inf - inf.
//   1. Per coordinate, |fl(q - c)| <= |fl(q - p)|. If q > hi, then c = hi and
//      q - p >= q - hi > 0 exactly, so fl(q - p) >= fl(q - hi) >= 0. If
//      q < lo, then c = lo and q - p <= q - lo < 0, so fl(q - p) <= fl(q - lo)
//      <= 0. Otherwise c = q and fl(q - c) = 0.
//   2. A square depends monotonically on |t| (the exact t * t does, then the
//      rounding), so fl(t_c * t_c) <= fl(t_p * t_p), +inf included.
//   3. The sums start from the same +0.0 and fl(a + b) is monotone in a and
//      in b, so by induction over k the partial sums keep the order: B <= S(p).
// Hence a node with B >= the largest sum kept so far holds no point whose sum
// is smaller, and only a smaller sum can enter. No margin is needed: equal
// values at the boundary are kept or pruned alike without changing the
// multiset of the kept smallest sums. sqrt is monotone as well, so the kept
// smallest sums give the kept smallest keys, and any tie among those keys
// (equal sums, or distinct sums with one rounded root) sends the row to the
// sort.

namespace {

// Points per leaf. Measured on 3 x 10^5 points (uniform in 2-D and 3-D,
// blobs in 3-D) and 10^5 in 6-D with kMax 20: 24 and 32 are best, 8 and 12
// up to 1.4x slower, 64 up to 1.7x.
constexpr std::int64_t kLeafSize = 32;

std::int64_t node_count(std::int64_t n) {
    std::int64_t levels = 0;
    for (std::int64_t m = n; m > kLeafSize; m -= m / 2) ++levels;
    return (std::int64_t{2} << levels) - 1;
}

}  // namespace

KdTree::KdTree(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count)
    : points_(points),
      n_(n),
      dim_(dim),
      count_(count),
      kept_(count + 1),
      coords_(try_scratch<double>(static_cast<std::size_t>(n * dim))),
      order_(try_scratch<std::int32_t>(static_cast<std::size_t>(n))),
      low_(try_scratch<double>(static_cast<std::size_t>(node_count(n) * dim))),
      high_(try_scratch<double>(static_cast<std::size_t>(node_count(n) * dim))),
      heap_(try_scratch<Entry>(static_cast<std::size_t>(kept_))),
      ok_(coords_ && order_ && low_ && high_ && heap_) {
    if (!ok_ || n_ <= 0) return;
    for (std::int64_t j = 0; j < n_; ++j) order_[j] = static_cast<std::int32_t>(j);
    build(0, 0, n_);
    for (std::int64_t pos = 0; pos < n_; ++pos)
        std::copy_n(points_ + std::int64_t{order_[pos]} * dim_, dim_, coords_.get() + pos * dim_);
}

// Median split along the widest side of the node's box. The split only
// shapes the search; results do not depend on it.
void KdTree::build(std::int64_t node, std::int64_t begin, std::int64_t end) {
    double *lo = low_.get() + node * dim_;
    double *hi = high_.get() + node * dim_;
    const double *first = points_ + std::int64_t{order_[begin]} * dim_;
    std::copy_n(first, dim_, lo);
    std::copy_n(first, dim_, hi);
    for (std::int64_t pos = begin + 1; pos < end; ++pos) {
        const double *p = points_ + std::int64_t{order_[pos]} * dim_;
        for (std::int64_t k = 0; k < dim_; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    if (end - begin <= kLeafSize) return;
    std::int64_t axis = 0;
    for (std::int64_t k = 1; k < dim_; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
    const std::int64_t mid = begin + (end - begin) / 2;
    const double *x = points_;
    const std::int64_t dim = dim_;
    std::nth_element(order_.get() + begin, order_.get() + mid, order_.get() + end,
                     [x, dim, axis](std::int32_t a, std::int32_t b) {
                         return x[std::int64_t{a} * dim + axis] < x[std::int64_t{b} * dim + axis];
                     });
    build(2 * node + 1, begin, mid);
    build(2 * node + 2, mid, end);
}

// The sum of squares from the query to the nearest point of the node's box,
// in the scan's operation order (see the argument above).
double KdTree::box_bound(std::int64_t node, const double *query) const {
    const double *lo = low_.get() + node * dim_;
    const double *hi = high_.get() + node * dim_;
    double sum = 0.0;
    for (std::int64_t k = 0; k < dim_; ++k) {
        const double q = query[k];
        const double c = q < lo[k] ? lo[k] : q > hi[k] ? hi[k] : q;
        const double t = q - c;
        sum += t * t;
    }
    return sum;
}

void KdTree::offer(double sum, std::int32_t point) {
    const auto by_sum = [](const Entry &a, const Entry &b) { return a.sum < b.sum; };
    Entry *heap = heap_.get();
    if (size_ < kept_) {
        heap[size_++] = Entry{sum, point};
        if (size_ == kept_) std::make_heap(heap, heap + size_, by_sum);
        return;
    }
    if (!(sum < heap[0].sum)) return;
    std::int64_t at = 0;
    for (;;) {
        std::int64_t child = 2 * at + 1;
        if (child >= size_) break;
        if (child + 1 < size_ && heap[child].sum < heap[child + 1].sum) ++child;
        if (!(sum < heap[child].sum)) break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = Entry{sum, point};
}

// Four sums at a time, each over its coordinates in order as in the scan:
// the interleaving only gives the processor independent work.
void KdTree::scan_leaf(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self) {
    std::int64_t pos = begin;
    for (; pos + 4 <= end; pos += 4) {
        const double *a = coords_.get() + pos * dim_;
        const double *b = a + dim_;
        const double *c = b + dim_;
        const double *d = c + dim_;
        double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
        for (std::int64_t k = 0; k < dim_; ++k) {
            const double q = query[k];
            const double ta = q - a[k], tb = q - b[k], tc = q - c[k], td = q - d[k];
            sa += ta * ta;
            sb += tb * tb;
            sc += tc * tc;
            sd += td * td;
        }
        const double sums[4] = {sa, sb, sc, sd};
        for (std::int64_t u = 0; u < 4; ++u)
            if ((size_ < kept_ || sums[u] < heap_[0].sum) && order_[pos + u] != self) offer(sums[u], order_[pos + u]);
    }
    for (; pos < end; ++pos) {
        if (order_[pos] == self) continue;
        const double *p = coords_.get() + pos * dim_;
        double sum = 0.0;
        for (std::int64_t k = 0; k < dim_; ++k) {
            const double t = query[k] - p[k];
            sum += t * t;
        }
        offer(sum, order_[pos]);
    }
}

void KdTree::search(std::int64_t node, std::int64_t begin, std::int64_t end, const double *query, std::int64_t self) {
    if (end - begin <= kLeafSize) {
        scan_leaf(begin, end, query, self);
        return;
    }
    const std::int64_t mid = begin + (end - begin) / 2;
    const std::int64_t left = 2 * node + 1, right = 2 * node + 2;
    const double to_left = box_bound(left, query), to_right = box_bound(right, query);
    const auto visit = [&](std::int64_t child, std::int64_t b, std::int64_t e, double bound) {
        if (size_ == kept_ && bound >= heap_[0].sum) return;
        search(child, b, e, query, self);
    };
    if (to_left <= to_right) {
        visit(left, begin, mid, to_left);
        visit(right, mid, end, to_right);
    } else {
        visit(right, mid, end, to_right);
        visit(left, begin, mid, to_left);
    }
}

bool KdTree::find(std::int64_t i, std::int32_t *candidates, double *distances) {
    size_ = 0;
    search(0, 0, n_, points_ + i * dim_, i);
    Entry *heap = heap_.get();
    const auto by_sum = [](const Entry &a, const Entry &b) { return a.sum < b.sum; };
    if (size_ == kept_) {
        std::sort_heap(heap, heap + size_, by_sum);
    } else {
        // Fewer than count + 1 other points: the point itself, keyed +inf,
        // closes the set.
        std::sort(heap, heap + size_, by_sum);
        heap[size_++] = Entry{std::numeric_limits<double>::infinity(), static_cast<std::int32_t>(i)};
    }
    double previous = std::sqrt(heap[0].sum);
    for (std::int64_t l = 1; l < kept_; ++l) {
        const double key = std::sqrt(heap[l].sum);
        if (!(previous < key)) return false;
        previous = key;
    }
    for (std::int64_t l = 0; l < count_; ++l) {
        candidates[l] = heap[l].point;
        distances[l] = std::sqrt(heap[l].sum);
    }
    return true;
}

}  // namespace quorvex::cluster
