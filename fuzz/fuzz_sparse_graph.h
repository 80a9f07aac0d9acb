// Compressed rows for the sparse-graph fuzz targets: most inputs are well
// formed (together with the dense matrix they describe, so that a target can
// compare with the dense routine), the rest are broken in one of the ways
// the structure checks look for, with the status that the first failing
// check must give. The large twins draw graphs of up to 3000 nodes with a
// few entries a row (the dense matrix beside them is what the comparison
// costs).
#pragma once

#include "fuzz_support.h"

#include "quorvex.h"

#include <algorithm>
#include <utility>

namespace quorvex::fuzz {

struct FuzzedGraph {
    std::int32_t n;
    Exact<std::int32_t> rowStart;
    Exact<std::int32_t> columns;
    Exact<double> values;
    std::vector<double> dense;  // n x n, for a well-formed input
    std::int32_t status;        // what the structure checks must report

    std::size_t nodes() const { return n > 0 ? static_cast<std::size_t>(n) : 0; }
};

// The checks in their order, written plainly.
inline std::int32_t expected_status(const FuzzedGraph &g) {
    if (g.n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    if (g.rowStart[0] != 0) return QUORVEX_STATUS_FIRST_OFFSET;
    for (std::int32_t r = 0; r < g.n; ++r)
        if (g.rowStart[r + 1] < g.rowStart[r]) return QUORVEX_STATUS_DECREASING_OFFSETS;
    for (std::int32_t e = 0; e < g.rowStart[g.n]; ++e)
        if (g.columns[e] < 0 || g.columns[e] >= g.n) return QUORVEX_STATUS_COLUMN_OUT_OF_RANGE;
    for (std::int32_t r = 0; r < g.n; ++r)
        for (std::int32_t e = g.rowStart[r] + 1; e < g.rowStart[r + 1]; ++e)
            if (g.columns[e] <= g.columns[e - 1]) return QUORVEX_STATUS_COLUMNS_UNSORTED;
    return QUORVEX_STATUS_OK;
}

inline double pick_stored(FuzzedDataProvider &in) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return 0.0;
    case 1:
        return -0.0;
    default:
        return pick_real(in);
    }
}

// Row r's entries: each column with odds density / 8 (small graphs), or
// about `density` columns drawn at random (large ones), in column order.
inline void draw_row(FuzzedDataProvider &bulk, std::size_t size, int density, std::vector<std::int32_t> &cols,
                     std::vector<double> &vals) {
    if (!kLarge) {
        for (std::size_t c = 0; c < size; ++c)
            if (bulk.ConsumeIntegralInRange<int>(0, 8) < density) {
                cols.push_back(static_cast<std::int32_t>(c));
                vals.push_back(pick_stored(bulk));
            }
        return;
    }
    const std::size_t from = cols.size();
    const int count = bulk.ConsumeIntegralInRange<int>(0, 2 * density);
    for (int e = 0; e < count && size > 0; ++e)
        cols.push_back(static_cast<std::int32_t>(bulk.ConsumeIntegralInRange<std::size_t>(0, size - 1)));
    std::sort(cols.begin() + static_cast<std::ptrdiff_t>(from), cols.end());
    cols.erase(std::unique(cols.begin() + static_cast<std::ptrdiff_t>(from), cols.end()), cols.end());
    // Mostly whole lengths 1..3, so that equal distances tie.
    for (std::size_t e = from; e < cols.size(); ++e)
        vals.push_back(bulk.ConsumeBool() ? static_cast<double>(bulk.ConsumeIntegralInRange<int>(1, 3))
                                          : pick_stored(bulk));
}

inline FuzzedGraph fuzzed_graph(FuzzedDataProvider &in) {
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-1, sized(20, 3000));
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    const int density = in.ConsumeIntegralInRange<int>(0, 8);
    std::vector<double> dense(size * size, 0.0);
    std::vector<std::int32_t> starts{0}, cols;
    std::vector<double> vals;
    {
        Bulk bulk(in);
        for (std::size_t r = 0; r < size; ++r) {
            draw_row(*bulk, size, density, cols, vals);
            starts.push_back(static_cast<std::int32_t>(cols.size()));
        }
    }
    // One break, or none.
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
        starts[0] = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange<std::int32_t>(1, 3);
        break;
    case 1:
        if (size >= 2) {
            const std::size_t r = in.ConsumeIntegralInRange<std::size_t>(1, size - 1);
            starts[r] = starts[r + 1] + 1;  // the last offset stays, so the columns keep their length
        }
        break;
    case 2:
        if (!cols.empty())
            cols[in.ConsumeIntegralInRange<std::size_t>(0, cols.size() - 1)] =
                in.ConsumeBool() ? n + in.ConsumeIntegralInRange<std::int32_t>(0, 2) : pick_int(in);
        break;
    case 3:
        if (cols.size() >= 2) {
            const std::size_t e = in.ConsumeIntegralInRange<std::size_t>(1, cols.size() - 1);
            if (in.ConsumeBool())
                cols[e] = cols[e - 1];
            else
                std::swap(cols[e], cols[e - 1]);
        }
        break;
    default:
        break;
    }
    FuzzedGraph g{n,
                  Exact<std::int32_t>(starts.size()),
                  Exact<std::int32_t>(cols.size()),
                  Exact<double>(vals.size()),
                  std::move(dense),
                  0};
    for (std::size_t i = 0; i < starts.size(); ++i) g.rowStart[i] = starts[i];
    for (std::size_t i = 0; i < cols.size(); ++i) g.columns[i] = cols[i];
    for (std::size_t i = 0; i < vals.size(); ++i) g.values[i] = vals[i];
    g.status = expected_status(g);
    if (g.status == QUORVEX_STATUS_OK) {
        // A break may have left the rows well formed with other columns:
        // the dense matrix is read from the rows as they are.
        std::fill(g.dense.begin(), g.dense.end(), 0.0);
        for (std::size_t r = 0; r < size; ++r)
            for (std::int32_t e = g.rowStart[r]; e < g.rowStart[r + 1]; ++e)
                g.dense[r * size + static_cast<std::size_t>(g.columns[e])] = g.values[e];
    }
    return g;
}

// The inputs as they were before the call.
struct InputBytes {
    explicit InputBytes(const FuzzedGraph &g)
        : rowStart(g.rowStart.bytes()), columns(g.columns.bytes()), values(g.values.bytes()) {}
    bool same(const FuzzedGraph &g) const {
        return rowStart == g.rowStart.bytes() && columns == g.columns.bytes() && values == g.values.bytes();
    }
    std::vector<unsigned char> rowStart, columns, values;
};

}  // namespace quorvex::fuzz
