#include "graph/sparse_graph.h"

#include "quorvex.h"

namespace quorvex::graph {

namespace {

template <class OnValue>
std::int32_t check(const std::int32_t *rowStart, const std::int32_t *columns, std::int32_t n, OnValue &&on_value) {
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    const std::size_t size = static_cast<std::size_t>(n);
    if (rowStart[0] != 0) return QUORVEX_STATUS_FIRST_OFFSET;
    for (std::size_t r = 0; r < size; ++r)
        if (rowStart[r + 1] < rowStart[r]) return QUORVEX_STATUS_DECREASING_OFFSETS;
    // The offsets are now known to run from 0 up to rowStart[n], so the
    // scan below stays inside columns. Both column checks (and a caller's
    // reading of the values) share one pass over the entries: the pass
    // notes each fault and goes on, and the range fault, whose check comes
    // first, wins over the order fault wherever either lies.
    const std::uint32_t limit = static_cast<std::uint32_t>(n);
    bool out_of_range = false, unsorted = false;
    for (std::size_t r = 0; r < size; ++r) {
        const std::size_t end = static_cast<std::size_t>(rowStart[r + 1]);
        std::int32_t previous = -1;  // below every column in range
        for (std::size_t e = static_cast<std::size_t>(rowStart[r]); e < end; ++e) {
            const std::int32_t c = columns[e];
            out_of_range |= static_cast<std::uint32_t>(c) >= limit;
            unsorted |= c <= previous;
            previous = c;
            on_value(e);
        }
    }
    if (out_of_range) return QUORVEX_STATUS_COLUMN_OUT_OF_RANGE;
    if (unsorted) return QUORVEX_STATUS_COLUMNS_UNSORTED;
    return QUORVEX_STATUS_OK;
}

}  // namespace

std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, std::int32_t n) {
    return check(rowStart, columns, n, [](std::size_t) {});
}

std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, const double *values, std::int32_t n,
                        double *largest) {
    double max_w = 0.0;
    const std::int32_t status = check(rowStart, columns, n, [&](std::size_t e) {
        // Not max_w = max(...): a NaN entry must leave max_w as it is.
        if (values[e] > max_w) max_w = values[e];
    });
    *largest = max_w;
    return status;
}

}  // namespace quorvex::graph
