// The pieces every nearest-candidate search shares: the bounded max-heap
// that keeps the smallest keys seen, the distance loop four points at a
// time, and the test for finite coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvex::cluster {

inline bool all_finite(const double *values, std::int64_t count) {
    for (std::int64_t c = 0; c < count; ++c)
        if (!std::isfinite(values[c])) return false;
    return true;
}

// The sums of squared differences from q to the four points stored one after
// the other from a (each dim coordinates), each over its coordinates in
// order exactly as a one-point loop adds them: the interleaving only gives
// the processor independent work. D > 0 fixes dim at compile time, so that
// the loop unrolls for the common small dimensions; the operations stay
// the same.
template <std::int64_t D = 0>
inline void four_square_sums(const double *q, const double *a, std::int64_t runtime_dim, double sums[4]) {
    const std::int64_t dim = D > 0 ? D : runtime_dim;
    const double *b = a + dim;
    const double *c = b + dim;
    const double *d = c + dim;
    double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
    for (std::int64_t k = 0; k < dim; ++k) {
        const double ta = q[k] - a[k], tb = q[k] - b[k], tc = q[k] - c[k], td = q[k] - d[k];
        sa += ta * ta;
        sb += tb * tb;
        sc += tc * tc;
        sd += td * td;
    }
    sums[0] = sa;
    sums[1] = sb;
    sums[2] = sc;
    sums[3] = sd;
}

inline double square_sum(const double *a, const double *b, std::int64_t dim) {
    double sum = 0.0;
    for (std::int64_t k = 0; k < dim; ++k) {
        const double t = a[k] - b[k];
        sum += t * t;
    }
    return sum;
}

struct KeyedPoint {
    double key;
    std::int32_t point;
};

// The `capacity` smallest keys offered since clear(), over storage of the
// caller's: a max-heap on key once full, so that a key enters only below
// the largest kept. Keys are never NaN.
class BoundedMaxHeap {
public:
    BoundedMaxHeap() = default;
    BoundedMaxHeap(KeyedPoint *slots, std::int64_t capacity) : slots_(slots), capacity_(capacity) {}

    void clear() { size_ = 0; }
    bool full() const { return size_ == capacity_; }
    std::int64_t size() const { return size_; }
    // The largest key kept, once full.
    double top() const { return slots_[0].key; }
    bool admits(double key) const { return size_ < capacity_ || key < slots_[0].key; }

    void offer(double key, std::int32_t point) {
        if (size_ < capacity_) {
            slots_[size_++] = KeyedPoint{key, point};
            if (size_ == capacity_) std::make_heap(slots_, slots_ + size_, by_key);
            return;
        }
        if (!(key < slots_[0].key)) return;
        // Replace the top and sift the new entry down.
        std::int64_t at = 0;
        for (;;) {
            std::int64_t child = 2 * at + 1;
            if (child >= size_) break;
            if (child + 1 < size_ && slots_[child].key < slots_[child + 1].key) ++child;
            if (!(key < slots_[child].key)) break;
            slots_[at] = slots_[child];
            at = child;
        }
        slots_[at] = KeyedPoint{key, point};
    }

    // Offers every entry of a batch (reordered in the process): into an
    // empty heap, the batch's smallest go in at once, without a sift each.
    void offer_all(KeyedPoint *batch, std::int64_t count) {
        if (size_ > 0) {
            for (std::int64_t e = 0; e < count; ++e) offer(batch[e].key, batch[e].point);
            return;
        }
        // The entries past the capacity-th smallest are no smaller than it,
        // so none of them would enter.
        if (count > capacity_) std::nth_element(batch, batch + capacity_ - 1, batch + count, by_key);
        const std::int64_t taken = std::min(count, capacity_);
        std::copy_n(batch, taken, slots_);
        size_ = taken;
        if (size_ == capacity_) std::make_heap(slots_, slots_ + size_, by_key);
    }

    // The kept entries in ascending order of key, at slots()[0 .. size()-1].
    void sort_ascending() {
        if (full())
            std::sort_heap(slots_, slots_ + size_, by_key);
        else
            std::sort(slots_, slots_ + size_, by_key);
    }
    KeyedPoint *slots() { return slots_; }
    void push_last(double key, std::int32_t point) { slots_[size_++] = KeyedPoint{key, point}; }

private:
    struct ByKey {
        bool operator()(const KeyedPoint &a, const KeyedPoint &b) const { return a.key < b.key; }
    };
    static constexpr ByKey by_key{};
    KeyedPoint *slots_ = nullptr;
    std::int64_t capacity_ = 0, size_ = 0;
};

}  // namespace quorvex::cluster
