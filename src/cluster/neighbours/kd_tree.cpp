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

std::int64_t kd_levels(std::int64_t n) {
    std::int64_t levels = 0;
    for (std::int64_t m = n; m > kLeafSize; m -= m / 2) ++levels;
    return levels;
}

std::int64_t kd_node_count(std::int64_t n) { return (std::int64_t{2} << kd_levels(n)) - 1; }

namespace {

// Works on the points in tree order (the tree's coords), moving whole rows,
// so that every pass over a node reads memory in sequence.
struct Builder {
    std::int64_t dim;
    KdArrays<double> tree;

    double key(std::int64_t pos, std::int64_t axis) const { return tree.coords[pos * dim + axis]; }

    void swap_rows(std::int64_t a, std::int64_t b) {
        std::swap_ranges(tree.coords + a * dim, tree.coords + a * dim + dim, tree.coords + b * dim);
        std::swap(tree.order[a], tree.order[b]);
    }

    // Hoare's partition of lo .. hi (inclusive) around the key at lo: returns
    // j, lo <= j < hi, with keys at lo .. j <= pivot <= keys at j+1 .. hi.
    // Each scan stops on a key that is not beyond the pivot, and a swap
    // leaves such a key in the other scan's way, so neither leaves the range
    // (NaN keys, which stop both, included).
    std::int64_t partition(std::int64_t lo, std::int64_t hi, std::int64_t axis) {
        const double pivot = key(lo, axis);
        std::int64_t i = lo - 1, j = hi + 1;
        for (;;) {
            do --j;
            while (key(j, axis) > pivot);
            do ++i;
            while (key(i, axis) < pivot);
            if (i >= j) return j;
            swap_rows(i, j);
        }
    }

    // Rows begin .. end-1 reordered so that the row at mid has no larger key
    // before it and no smaller after it. The median of three keys serves as
    // pivot, so that sorted input splits evenly.
    void select(std::int64_t begin, std::int64_t mid, std::int64_t end, std::int64_t axis) {
        std::int64_t lo = begin, hi = end - 1;
        while (lo < hi) {
            const std::int64_t m = lo + (hi - lo) / 2;
            const double a = key(lo, axis), b = key(m, axis), c = key(hi, axis);
            const std::int64_t median = (a < b) == (b < c) ? m : (b < a) == (a < c) ? lo : hi;
            if (median != lo) swap_rows(lo, median);
            const std::int64_t j = partition(lo, hi, axis);
            if (mid <= j)
                hi = j;
            else
                lo = j + 1;
        }
    }

    // Median split along the widest side of the node's box. The split only
    // shapes the search; results do not depend on it. Nodes at depth
    // `stop` are left to calls of their own.
    void build(std::int64_t node, std::int64_t depth, std::int64_t stop, std::int64_t begin, std::int64_t end) {
        if (depth == stop) return;
        double *lo = tree.low + node * dim;
        double *hi = tree.high + node * dim;
        std::copy_n(tree.coords + begin * dim, dim, lo);
        std::copy_n(tree.coords + begin * dim, dim, hi);
        for (std::int64_t pos = begin + 1; pos < end; ++pos) {
            const double *p = tree.coords + pos * dim;
            for (std::int64_t k = 0; k < dim; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        if (end - begin <= kLeafSize) return;
        std::int64_t axis = 0;
        for (std::int64_t k = 1; k < dim; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
        const std::int64_t mid = begin + (end - begin) / 2;
        select(begin, mid, end, axis);
        build(2 * node + 1, depth + 1, stop, begin, mid);
        build(2 * node + 2, depth + 1, stop, mid, end);
    }
};

// The node at `depth` reached by the bits of `part` (highest first, 0 left),
// and its range; false when a leaf lies above it.
bool locate_part(std::int64_t n, std::int64_t depth, std::int64_t part, std::int64_t *node, std::int64_t *begin,
                 std::int64_t *end) {
    std::int64_t v = 0, b = 0, e = n;
    for (std::int64_t level = 0; level < depth; ++level) {
        if (e - b <= kLeafSize) return false;
        const std::int64_t mid = b + (e - b) / 2;
        if ((part >> (depth - 1 - level)) & 1) {
            v = 2 * v + 2;
            b = mid;
        } else {
            v = 2 * v + 1;
            e = mid;
        }
    }
    *node = v;
    *begin = b;
    *end = e;
    return true;
}

}  // namespace

void kd_build_top(const double *points, std::int64_t n, std::int64_t dim, KdArrays<double> tree, std::int64_t depth) {
    if (n <= 0) return;
    for (std::int64_t j = 0; j < n; ++j) tree.order[j] = static_cast<double>(j);
    std::copy_n(points, n * dim, tree.coords);
    Builder{dim, tree}.build(0, 0, depth, 0, n);
}

void kd_build_part(std::int64_t n, std::int64_t dim, KdArrays<double> tree, std::int64_t depth, std::int64_t part) {
    std::int64_t node = 0, begin = 0, end = 0;
    if (n <= 0 || !locate_part(n, depth, part, &node, &begin, &end)) return;
    Builder{dim, tree}.build(node, depth, -1, begin, end);
}

void kd_part_range(std::int64_t n, std::int64_t depth, std::int64_t part, std::int64_t *begin, std::int64_t *end) {
    std::int64_t node = 0;
    *begin = *end = 0;
    if (n > 0 && !locate_part(n, depth, part, &node, begin, end)) *begin = *end = 0;
}

KdSearch::KdSearch(const double *points, std::int64_t n, std::int64_t dim, std::int64_t count)
    : points_(points),
      n_(n),
      dim_(dim),
      count_(count),
      slots_(try_scratch<KeyedPoint>(static_cast<std::size_t>(count + 1))),
      heap_(slots_.get(), count + 1),
      ok_(static_cast<bool>(slots_)) {}

// The sum of squares from the query to the nearest point of the node's box,
// in the scan's operation order (see the argument above).
double KdSearch::box_bound(std::int64_t node, const double *query) const {
    const double *lo = tree_.low + node * dim_;
    const double *hi = tree_.high + node * dim_;
    double sum = 0.0;
    for (std::int64_t k = 0; k < dim_; ++k) {
        const double q = query[k];
        const double c = q < lo[k] ? lo[k] : q > hi[k] ? hi[k] : q;
        const double t = q - c;
        sum += t * t;
    }
    return sum;
}

void KdSearch::scan_leaf(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self) {
    switch (dim_) {
    case 2:
        scan_leaf_in<2>(begin, end, query, self);
        return;
    case 3:
        scan_leaf_in<3>(begin, end, query, self);
        return;
    default:
        scan_leaf_in<0>(begin, end, query, self);
        return;
    }
}

template <std::int64_t D>
void KdSearch::scan_leaf_in(std::int64_t begin, std::int64_t end, const double *query, std::int64_t self) {
    const double *order = tree_.order;
    std::int64_t pos = begin;
    if (heap_.size() == 0) {
        // The first leaf (the query's own, nearly always) fills the heap in
        // one batch.
        KeyedPoint batch[kLeafSize];
        std::int64_t count = 0;
        for (; pos + 4 <= end; pos += 4) {
            double sums[4];
            four_square_sums<D>(query, tree_.coords + pos * dim_, dim_, sums);
            for (std::int64_t u = 0; u < 4; ++u) {
                const auto point = static_cast<std::int32_t>(order[pos + u]);
                if (point != self) batch[count++] = KeyedPoint{sums[u], static_cast<std::int32_t>(pos + u)};
            }
        }
        for (; pos < end; ++pos) {
            const auto point = static_cast<std::int32_t>(order[pos]);
            if (point != self)
                batch[count++] =
                    KeyedPoint{square_sum(query, tree_.coords + pos * dim_, dim_), static_cast<std::int32_t>(pos)};
        }
        heap_.offer_all(batch, count);
        return;
    }
    for (; pos + 4 <= end; pos += 4) {
        double sums[4];
        four_square_sums<D>(query, tree_.coords + pos * dim_, dim_, sums);
        for (std::int64_t u = 0; u < 4; ++u) {
            const auto point = static_cast<std::int32_t>(order[pos + u]);
            if (heap_.admits(sums[u]) && point != self) heap_.offer(sums[u], static_cast<std::int32_t>(pos + u));
        }
    }
    for (; pos < end; ++pos) {
        const auto point = static_cast<std::int32_t>(order[pos]);
        if (point == self) continue;
        heap_.offer(square_sum(query, tree_.coords + pos * dim_, dim_), static_cast<std::int32_t>(pos));
    }
}

void KdSearch::search(std::int64_t node, std::int64_t begin, std::int64_t end, const double *query, std::int64_t self) {
    if (end - begin <= kLeafSize) {
        scan_leaf(begin, end, query, self);
        return;
    }
    const std::int64_t mid = begin + (end - begin) / 2;
    const std::int64_t left = 2 * node + 1, right = 2 * node + 2;
    const double to_left = box_bound(left, query), to_right = box_bound(right, query);
    const auto visit = [&](std::int64_t child, std::int64_t b, std::int64_t e, double bound) {
        if (heap_.full() && bound >= heap_.top()) return;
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

// The heap holds tree positions, whose coordinates lie near each other in
// the tree's copy of the points; they become point numbers at the end.
bool KdSearch::find(std::int64_t i, std::int32_t *candidates, double *distances, const double **where) {
    heap_.clear();
    search(0, 0, n_, points_ + i * dim_, i);
    const bool full = heap_.full();
    heap_.sort_ascending();
    // Fewer than count + 1 other points: the point itself, keyed +inf,
    // closes the set.
    if (!full) heap_.push_last(std::numeric_limits<double>::infinity(), static_cast<std::int32_t>(i));
    // The roots go into distances as they are checked; on a tie the caller
    // takes the row from the sort, which overwrites them.
    const KeyedPoint *kept = heap_.slots();
    double previous = std::sqrt(kept[0].key);
    for (std::int64_t l = 1; l <= count_; ++l) {
        const double key = std::sqrt(kept[l].key);
        if (!(previous < key)) return false;
        distances[l - 1] = previous;
        previous = key;
    }
    for (std::int64_t l = 0; l < count_; ++l) {
        const std::int64_t pos = kept[l].point;
        candidates[l] = static_cast<std::int32_t>(tree_.order[pos]);
        where[l] = tree_.coords + pos * dim_;
    }
    return true;
}

}  // namespace quorvex::cluster
