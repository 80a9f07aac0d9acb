/*
 * Spreads the smallest label around one row of the matrix in two passes over it.
 */
#include "graph/components.h"

#include <cstddef>

namespace quorvex::graph {

void expand(const double *adjacency, std::int32_t n, std::int32_t *labels, std::int32_t node) {
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    const double *row = adjacency + static_cast<std::size_t>(node) * size;
    std::int32_t m = labels[node];
    for (std::size_t i = 0; i < size; ++i)
        if (is_edge(row[i]) && labels[i] < m) m = labels[i];
    // Needs the final m: for neighbours labelled 3, 1, 2, writing during the first pass could
    // leave the 3 in place.
    for (std::size_t i = 0; i < size; ++i)
        if (is_edge(row[i])) labels[i] = m;
}

}  // namespace quorvex::graph
