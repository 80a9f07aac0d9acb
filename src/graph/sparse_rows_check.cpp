#include "graph/sparse_graph.h"

#include "quorvex.h"

namespace quorvex::graph {

std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, std::int32_t n) {
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    const std::size_t size = static_cast<std::size_t>(n);
    if (rowStart[0] != 0) return QUORVEX_STATUS_FIRST_OFFSET;
    for (std::size_t r = 0; r < size; ++r)
        if (rowStart[r + 1] < rowStart[r]) return QUORVEX_STATUS_DECREASING_OFFSETS;
    // The offsets are now known to run from 0 up to rowStart[n], so the
    // column scans below stay inside columns.
    const std::size_t stored = static_cast<std::size_t>(rowStart[size]);
    for (std::size_t e = 0; e < stored; ++e)
        if (columns[e] < 0 || columns[e] >= n) return QUORVEX_STATUS_COLUMN_OUT_OF_RANGE;
    for (std::size_t r = 0; r < size; ++r) {
        const std::size_t end = static_cast<std::size_t>(rowStart[r + 1]);
        for (std::size_t e = static_cast<std::size_t>(rowStart[r]) + 1; e < end; ++e)
            if (columns[e] <= columns[e - 1]) return QUORVEX_STATUS_COLUMNS_UNSORTED;
    }
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::graph
