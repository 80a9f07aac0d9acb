#include "graph/sparse_graph.h"

#include "quorvex.h"

#include <cstring>

namespace quorvex::graph {

namespace {

using Ints = std::int32_t __attribute__((vector_size(16)));
using Unsigned = std::uint32_t __attribute__((vector_size(16)));
using Reals = double __attribute__((vector_size(16)));
constexpr std::size_t kInts = 4;

template <class V, class T>
V load(const T *p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// What one pass over the entries finds: a column outside 0..n-1, the
// entries whose column does not exceed the one stored before it (across
// row boundaries too), the largest value and whether a value is 0.0.
struct EntryScan {
    bool out_of_range = false;
    std::size_t descents = 0;
    double largest = 0.0;
    bool zero = false;
};

// One flat pass in vector lanes, so that it runs at the speed of the read
// rather than of one compare-and-branch per entry. The largest value is
// exact whatever the lanes: a lane keeps v only when v > its value, so NaN
// and every value <= 0.0 are skipped, and the maximum of the rest is the
// same in any order.
template <bool kValues>
EntryScan scan_entries(const std::int32_t *columns, const double *values, std::size_t m, std::int32_t n) {
    EntryScan s;
    if (m == 0) return s;
    const std::uint32_t size = static_cast<std::uint32_t>(n);
    const Unsigned limit = {size, size, size, size};
    Ints bad = {0, 0, 0, 0}, descents = {0, 0, 0, 0};
    Reals low = {0.0, 0.0}, high = {0.0, 0.0};
    // Selects of reals, like the maxima, so that the compiler keeps them in
    // vector registers: 1.0 in a lane once it has seen a 0.0.
    const Reals one = {1.0, 1.0};
    Reals zero_low = {0.0, 0.0}, zero_high = {0.0, 0.0};
    std::size_t e = 1;
    for (; e + kInts <= m; e += kInts) {
        const Ints c = load<Ints>(columns + e);
        bad |= reinterpret_cast<Unsigned>(c) >= limit;
        descents -= c <= load<Ints>(columns + e - 1);  // a true lane is -1, so this counts up
        if constexpr (kValues) {
            const Reals a = load<Reals>(values + e), b = load<Reals>(values + e + 2);
            low = a > low ? a : low;
            high = b > high ? b : high;
            zero_low = a == 0.0 ? one : zero_low;
            zero_high = b == 0.0 ? one : zero_high;
        }
    }
    // Each lane counts at most m / 4 < 2^29 descents.
    for (std::size_t k = 0; k < kInts; ++k) {
        s.out_of_range |= bad[k] != 0;
        s.descents += static_cast<std::size_t>(descents[k]);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        s.largest = low[k] > s.largest ? low[k] : s.largest;
        s.largest = high[k] > s.largest ? high[k] : s.largest;
        s.zero |= zero_low[k] != 0.0 || zero_high[k] != 0.0;
    }
    auto take = [&s](double v) {
        if (v > s.largest) s.largest = v;
        s.zero |= v == 0.0;
    };
    // Entry 0, which has no entry before it, and the tail.
    s.out_of_range |= static_cast<std::uint32_t>(columns[0]) >= size;
    if constexpr (kValues) take(values[0]);
    for (; e < m; ++e) {
        s.out_of_range |= static_cast<std::uint32_t>(columns[e]) >= size;
        s.descents += columns[e] <= columns[e - 1];
        if constexpr (kValues) take(values[e]);
    }
    return s;
}

template <bool kValues>
std::int32_t check(const std::int32_t *rowStart, const std::int32_t *columns, const double *values, std::int32_t n,
                   StoredValues *found) {
    if constexpr (kValues) *found = StoredValues{};
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    const std::size_t size = static_cast<std::size_t>(n);
    if (rowStart[0] != 0) return QUORVEX_STATUS_FIRST_OFFSET;
    for (std::size_t r = 0; r < size; ++r)
        if (rowStart[r + 1] < rowStart[r]) return QUORVEX_STATUS_DECREASING_OFFSETS;
    // The offsets are now known to run from 0 up to rowStart[n], so the
    // passes below stay inside columns. Both column checks (and the largest
    // value) come from one pass over the entries; the range fault, whose
    // check comes first, wins over the order fault wherever either lies.
    const EntryScan s = scan_entries<kValues>(columns, values, static_cast<std::size_t>(rowStart[size]), n);
    if constexpr (kValues) *found = StoredValues{s.largest, s.zero};
    if (s.out_of_range) return QUORVEX_STATUS_COLUMN_OUT_OF_RANGE;
    // A descent at the first entry of a row is allowed; the columns are
    // strictly increasing within each row exactly when every descent is one.
    std::size_t allowed = 0;
    for (std::size_t r = 0; r < size; ++r) {
        const std::int32_t first = rowStart[r];
        if (first > 0 && first < rowStart[r + 1]) allowed += columns[first] <= columns[first - 1];
    }
    return s.descents > allowed ? QUORVEX_STATUS_COLUMNS_UNSORTED : QUORVEX_STATUS_OK;
}

}  // namespace

std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, std::int32_t n) {
    return check<false>(rowStart, columns, nullptr, n, nullptr);
}

std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, const double *values, std::int32_t n,
                        StoredValues *found) {
    return check<true>(rowStart, columns, values, n, found);
}

}  // namespace quorvex::graph
