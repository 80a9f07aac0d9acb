// Graphs in compressed sparse rows: row r's stored entries are
// columns[rowStart[r] .. rowStart[r+1]-1] with their reals in values, every
// other entry 0.0. The routines here give exactly what the dense routines
// give on the matrix those entries describe; they run on a graph that
// check_rows has passed, so they trust its structure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex::graph {

struct SparseGraph {
    const std::int32_t *rowStart;  // n + 1 offsets
    const std::int32_t *columns;
    const double *values;
    std::size_t n;

    std::size_t begin(std::size_t r) const { return static_cast<std::size_t>(rowStart[r]); }
    std::size_t end(std::size_t r) const { return static_cast<std::size_t>(rowStart[r + 1]); }
    std::size_t entries() const { return static_cast<std::size_t>(rowStart[n]); }
};

// The first structure check that fails, as a QUORVEX_STATUS_* code, each
// check run over the whole input before the next: n < 0, rowStart[0] != 0,
// decreasing offsets, a column outside 0..n-1, columns not strictly
// increasing within a row. QUORVEX_STATUS_OK when all hold.
std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, std::int32_t n);

// What the values hold, as check_rows finds it in its pass over the entries.
struct StoredValues {
    double largest = 0.0;  // the largest, 0 when none is positive (NaN skipped): maxW
    bool zero = false;     // some value is 0.0 (of either sign)
};

// check_rows, reading the values in the same pass (*found stays as
// StoredValues{} when a check fails before the entries).
std::int32_t check_rows(const std::int32_t *rowStart, const std::int32_t *columns, const double *values, std::int32_t n,
                        StoredValues *found);

// Each returns QUORVEX_STATUS_OK, or QUORVEX_STATUS_OUT_OF_MEMORY with the
// outputs untouched.

// getConnex on the graph: the sweep method when `symmetric`, else the
// propagation method. Writes labels[0..n-1].
std::int32_t connex_sparse(const SparseGraph &g, bool symmetric, std::int32_t *labels);

// The weak components, each labelled 1 + its smallest node.
std::int32_t weak_components_sparse(const SparseGraph &g, std::int32_t *labels);

// The strong components, each labelled 1 + its smallest node. `zero`: some
// stored value may be 0.0; when none is, every entry is an edge and the
// values need not be read.
std::int32_t strong_components_sparse(const SparseGraph &g, bool zero, std::int32_t *labels);

// The sources of a search: `count` 1-based nodes, each in 1..n.
struct Sources {
    const std::int32_t *nodes;
    std::size_t count;
};

// dijkstra on the graph from every source at once, `largest` the graph's
// maxW (from check_rows). Writes paths[0..3n-1] and, unless null,
// origins[0..n-1]; a node farther than `limit` (>= 0, not NaN) is written
// as unreached. One source and limit = +inf give dijkstra's paths.
std::int32_t dijkstra_sparse(const SparseGraph &g, double largest, Sources sources, double limit, double *paths,
                             std::int32_t *origins);

}  // namespace quorvex::graph
