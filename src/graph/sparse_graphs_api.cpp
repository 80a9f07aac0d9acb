// C edges of the compressed-row graph routines: the input is checked in the
// order of the status codes, and only a call that passes every check and
// obtains its scratch writes anything besides *status.
#include "quorvex.h"

#include "graph/sparse_graph.h"
#include "scratch.h"

namespace {

using quorvex::graph::SparseGraph;

// Each entry point reads its scalar pointers, wraps its routine in a lambda and passes both to
// run_checked. That checks the row structure, lends the caller's arrays to the routine as a
// SparseGraph without copying them, and stores a single status once the routine has returned.
template <class F>
void run_checked(const int32_t *rowStart, const int32_t *columns, const double *values, int32_t n, int32_t *status,
                 F &&body) noexcept {
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        code = quorvex::graph::check_rows(rowStart, columns, n);
        // The cast of n comes after the check because a negative n would turn into a huge size.
        if (code == QUORVEX_STATUS_OK) code = body(SparseGraph{rowStart, columns, values, static_cast<std::size_t>(n)});
    });
    *status = code;
}

}  // namespace

extern "C" {

QUORVEX_API void getConnexSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                 const int32_t *n, const int32_t *symmetric, int32_t *labels,
                                 int32_t *status) noexcept {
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
    const int32_t from = *source;
    run_checked(rowStart, columns, values, *n, status, [&](const SparseGraph &g) {
        // This test runs after the structure checks, so a malformed graph with a bad source
        // reports the graph's status. With n = 5, source 5 passes and 6 fails; with n = 0 every
        // source fails. The braces give both returns the type int32_t, which the lambda's deduced
        // return type needs.
        if (from < 1 || static_cast<std::size_t>(from) > g.n) return int32_t{QUORVEX_STATUS_SOURCE_OUT_OF_RANGE};
        return quorvex::graph::dijkstra_sparse(g, from, paths);
    });
}

}  // extern "C"
