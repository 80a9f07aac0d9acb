// C edges of the compressed-row graph routines: the input is checked in the
// order of the status codes, and only a call that passes every check and
// obtains its scratch writes anything besides *status.
#include "quorvex.h"

#include "graph/sparse_graph.h"
#include "scratch.h"

#include <limits>

namespace {

using quorvex::graph::SparseGraph;
using quorvex::graph::StoredValues;

// Checks the row structure, then hands body a SparseGraph and stores its result as the status. The
// values are passed on unread, so this suits routines that need neither maxW nor the zero flag.
// *status is written last, after body has returned.
template <class F>
void run_checked(const int32_t *rowStart, const int32_t *columns, const double *values, int32_t n, int32_t *status,
                 F &&body) noexcept {
    // Stays in force when run_at_edge comes back before the lambda has assigned code, so *status
    // is set on that path too.
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        code = quorvex::graph::check_rows(rowStart, columns, n);
        // check_rows has rejected a negative n by now, so the cast to size_t keeps its value.
        if (code == QUORVEX_STATUS_OK) code = body(SparseGraph{rowStart, columns, values, static_cast<std::size_t>(n)});
    });
    *status = code;
}

// The row checks and what the values hold in one pass over the entries,
// then the routine's own arguments in the order of their codes.
template <class F>
void run_checked_values(const int32_t *rowStart, const int32_t *columns, const double *values, int32_t n,
                        int32_t *status, F &&body) noexcept {
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        StoredValues found;
        // Fills found during the structure check, which saves body a second read of the values for
        // maxW or the zero flag.
        code = quorvex::graph::check_rows(rowStart, columns, values, n, &found);
        if (code == QUORVEX_STATUS_OK)
            code = body(SparseGraph{rowStart, columns, values, static_cast<std::size_t>(n)}, found);
    });
    *status = code;
}

// The test against 1 comes first, so a negative node never reaches the unsigned cast. With n = 5,
// nodes 1 to 5 pass and 0 and 6 fail; with n = 0 every node fails.
bool in_range(int32_t node, std::size_t n) { return node >= 1 && static_cast<std::size_t>(node) <= n; }

}  // namespace

extern "C" {

QUORVEX_API void getConnexSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                 const int32_t *n, const int32_t *symmetric, int32_t *labels,
                                 int32_t *status) noexcept {
    // Read before the row checks, so symmetric must be readable even when the rows are bad.
    const bool sweep = *symmetric != 0;
    run_checked(rowStart, columns, values, *n, status,
                [&](const SparseGraph &g) { return quorvex::graph::connex_sparse(g, sweep, labels); });
}

QUORVEX_API void weakComponentsSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                      const int32_t *n, int32_t *labels, int32_t *status) noexcept {
    run_checked(rowStart, columns, values, *n, status,
                [&](const SparseGraph &g) { return quorvex::graph::weak_components_sparse(g, labels); });
}

QUORVEX_API void dijkstraSparse(const int32_t *rowStart, const int32_t *columns, const double *values, const int32_t *n,
                                const int32_t *source, double *paths, int32_t *status) noexcept {
    const int32_t *from = source;
    run_checked_values(rowStart, columns, values, *n, status, [&](const SparseGraph &g, StoredValues found) {
        // The int32_t braces give both returns one type, which the lambda's deduced return type
        // requires.
        if (!in_range(*from, g.n)) return int32_t{QUORVEX_STATUS_SOURCE_OUT_OF_RANGE};
        const double no_limit = std::numeric_limits<double>::infinity();
        // The single source is passed as an array of one, and the null pointer means no origins
        // are written.
        return quorvex::graph::dijkstra_sparse(g, found.largest, {from, 1}, no_limit, paths, nullptr);
    });
}

QUORVEX_API void strongComponentsSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                        const int32_t *n, int32_t *labels, int32_t *status) noexcept {
    run_checked_values(rowStart, columns, values, *n, status, [&](const SparseGraph &g, StoredValues found) {
        // When found.zero is false, the search treats every entry as an edge and skips the values.
        return quorvex::graph::strong_components_sparse(g, found.zero, labels);
    });
}

QUORVEX_API void dijkstraSparseSources(const int32_t *rowStart, const int32_t *columns, const double *values,
                                       const int32_t *n, const int32_t *sources, const int32_t *nSources,
                                       const double *limit, double *paths, int32_t *origins, int32_t *status) noexcept {
    run_checked_values(rowStart, columns, values, *n, status, [&](const SparseGraph &g, StoredValues found) {
        const int32_t count = *nSources;
        if (count < 0) return int32_t{QUORVEX_STATUS_NEGATIVE_N};
        const std::size_t size = static_cast<std::size_t>(count);
        // A count of 0 passes straight through, even when n is 0, and the search then runs with no
        // sources.
        for (std::size_t k = 0; k < size; ++k)
            if (!in_range(sources[k], g.n)) return int32_t{QUORVEX_STATUS_SOURCE_OUT_OF_RANGE};
        const double reach = *limit;
        // Written as a negation so that NaN, which fails every comparison, is rejected along with
        // negative limits; 0.0 and +inf pass.
        if (!(reach >= 0.0)) return int32_t{QUORVEX_STATUS_LIMIT};
        return quorvex::graph::dijkstra_sparse(g, found.largest, {sources, size}, reach, paths, origins);
    });
}

}  // extern "C"
