// Components, propagation labels and shortest distances for the R functions.
#include "compressed_rows.h"
#include "quorvex.h"

#include <cmath>
#include <limits>

namespace quorvex::r {
namespace {

SEXP scan_failure(const Scan &s) { return result(s.status, s.row, s.column, R_NilValue); }

SEXP library_failure(std::int32_t status) {
    return result(status == QUORVEX_STATUS_OUT_OF_MEMORY ? kOutOfMemory : kLibraryStatus, status, 0, R_NilValue);
}

// What graph_labels asks for, as the R code numbers it.
enum Labelling { kWeak = 0, kPropagation = 1, kStrong = 2 };

// The library's labels: weak and strong components label each node 1 + the
// smallest node of its component; the propagation method gives its own
// fixed point.
SEXP label(const CompressedRows &g, int method) {
    SEXP labels = PROTECT(Rf_allocVector(INTSXP, g.n));
    std::int32_t status = QUORVEX_STATUS_OK;
    if (method == kPropagation) {
        const std::int32_t symmetric = 0;
        getConnexSparse(g.start, g.columns, g.values, &g.n, &symmetric, INTEGER(labels), &status);
    } else if (method == kStrong) {
        strongComponentsSparse(g.start, g.columns, g.values, &g.n, INTEGER(labels), &status);
    } else {
        weakComponentsSparse(g.start, g.columns, g.values, &g.n, INTEGER(labels), &status);
    }
    SEXP out = status == QUORVEX_STATUS_OK ? success(labels) : library_failure(status);
    UNPROTECT(1);
    return out;
}

// The distance matrix of R (sources x nodes) and, when asked for, the
// predecessor and edge-count matrices, filled one source at a time from the
// library's 3n reals.
struct Distances {
    SEXP list = R_NilValue;
    double *distance = nullptr;
    int *predecessor = nullptr;
    int *edges = nullptr;
    std::size_t sources = 0;

    Distances(std::size_t count, std::int32_t n, bool paths) : sources(count) {
        const bool with = paths;
        list = PROTECT(Rf_allocVector(VECSXP, with ? 3 : 1));
        SEXP d = Rf_allocMatrix(REALSXP, static_cast<int>(count), n);
        SET_VECTOR_ELT(list, 0, d);
        distance = REAL(d);
        if (with) {
            SEXP p = Rf_allocMatrix(INTSXP, static_cast<int>(count), n);
            SET_VECTOR_ELT(list, 1, p);
            predecessor = INTEGER(p);
            SEXP e = Rf_allocMatrix(INTSXP, static_cast<int>(count), n);
            SET_VECTOR_ELT(list, 2, e);
            edges = INTEGER(e);
        }
    }

    // Unreached is read from the predecessors, never from the distance
    // value: n * maxW + 1.0 need not exceed every path length once it is
    // rounded, and the predecessor is 0 exactly for the source and the
    // unreached nodes.
    void store(std::size_t row, std::int32_t source, const double *paths, std::int32_t n) const {
        const std::size_t size = static_cast<std::size_t>(n);
        for (std::size_t t = 0; t < size; ++t) {
            const bool is_source = t + 1 == static_cast<std::size_t>(source);
            const bool reached = is_source || paths[size + t] != 0.0;
            const std::size_t at = t * sources + row;
            distance[at] = reached ? paths[t] : R_PosInf;
            if (predecessor == nullptr) continue;
            predecessor[at] = reached && !is_source ? static_cast<int>(paths[size + t]) : NA_INTEGER;
            edges[at] = reached ? static_cast<int>(paths[2 * size + t]) : NA_INTEGER;
        }
    }
};

const int *checked_sources(SEXP from, std::int32_t n) {
    if (TYPEOF(from) != INTSXP) Rf_error("'from' must be an integer vector");
    const int *s = INTEGER(from);
    for (R_xlen_t k = 0; k < XLENGTH(from); ++k)
        if (s[k] < 1 || s[k] > n) Rf_error("'from' holds a node outside 1..n");
    return s;
}

// Every source in one call, on one copy of the graph.
template <class Run>
SEXP all_sources(SEXP from, std::int32_t n, bool paths, Run &&run) {
    const int *sources = checked_sources(from, n);
    const std::size_t count = static_cast<std::size_t>(XLENGTH(from));
    Distances out(count, n, paths);
    double *work = scratch<double>(3 * static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t status = run(sources[k], work);
        if (status != QUORVEX_STATUS_OK) {
            UNPROTECT(1);
            return library_failure(status);
        }
        out.store(k, sources[k], work, n);
        if (k % 16 == 15) R_CheckUserInterrupt();
    }
    SEXP done = success(out.list);
    UNPROTECT(1);
    return done;
}

// One search per source, none farther than `limit`.
SEXP sparse_distances(const CompressedRows &g, SEXP from, bool paths, double limit) {
    std::int32_t *origins = scratch<std::int32_t>(static_cast<std::size_t>(g.n));
    return all_sources(from, g.n, paths, [&](std::int32_t source, double *work) {
        std::int32_t status = QUORVEX_STATUS_OK;
        const std::int32_t one = 1;
        dijkstraSparseSources(g.start, g.columns, g.values, &g.n, &source, &one, &limit, work, origins, &status);
        return status;
    });
}

// One search from every source at once: the distance to the nearest and
// its origin (NA where unreached), and, when asked for, the predecessors
// (NA for the sources too) and edge counts.
SEXP nearest_distances(const CompressedRows &g, SEXP from, bool paths, double limit) {
    const int *sources = checked_sources(from, g.n);
    const std::int32_t count = static_cast<std::int32_t>(XLENGTH(from));
    const std::size_t size = static_cast<std::size_t>(g.n);
    double *work = scratch<double>(3 * size);
    SEXP origin = PROTECT(Rf_allocVector(INTSXP, g.n));
    std::int32_t status = QUORVEX_STATUS_OK;
    dijkstraSparseSources(g.start, g.columns, g.values, &g.n, sources, &count, &limit, work, INTEGER(origin), &status);
    if (status != QUORVEX_STATUS_OK) {
        UNPROTECT(1);
        return library_failure(status);
    }
    SEXP list = PROTECT(Rf_allocVector(VECSXP, paths ? 4 : 2));
    SEXP distance = Rf_allocVector(REALSXP, g.n);
    SET_VECTOR_ELT(list, 0, distance);
    SET_VECTOR_ELT(list, 1, origin);
    int *predecessor = nullptr, *edges = nullptr;
    if (paths) {
        SET_VECTOR_ELT(list, 2, Rf_allocVector(INTSXP, g.n));
        SET_VECTOR_ELT(list, 3, Rf_allocVector(INTSXP, g.n));
        predecessor = INTEGER(VECTOR_ELT(list, 2));
        edges = INTEGER(VECTOR_ELT(list, 3));
    }
    int *o = INTEGER(origin);
    for (std::size_t t = 0; t < size; ++t) {
        const bool reached = o[t] != 0;
        REAL(distance)[t] = reached ? work[t] : R_PosInf;
        if (!reached) o[t] = NA_INTEGER;
        if (!paths) continue;
        predecessor[t] = work[size + t] != 0.0 ? static_cast<int>(work[size + t]) : NA_INTEGER;
        edges[t] = reached ? static_cast<int>(work[2 * size + t]) : NA_INTEGER;
    }
    SEXP done = success(list);
    UNPROTECT(2);
    return done;
}

SEXP searches(const CompressedRows &g, SEXP from, bool paths, double limit, bool nearest) {
    return nearest ? nearest_distances(g, from, paths, limit) : sparse_distances(g, from, paths, limit);
}

// The limit as the R code checked it: a number >= 0, Inf included.
double checked_limit(SEXP limit) {
    if (TYPEOF(limit) != REALSXP || XLENGTH(limit) != 1 || !(REAL(limit)[0] >= 0.0))
        Rf_error("'limit' must be one number >= 0");
    return REAL(limit)[0];
}

// The dense routine reads entry (c, i) at c * n + i as the edge from c to i,
// which is R's w[c, i] only in the transpose of R's column-major storage.
double *row_major_copy(SEXP x, std::int32_t n) {
    const std::size_t size = static_cast<std::size_t>(n);
    double *copy = scratch<double>(size * size);
    constexpr std::size_t kBlock = 64;
    auto transpose = [&](const auto *v) {
        for (std::size_t j0 = 0; j0 < size; j0 += kBlock)
            for (std::size_t i0 = 0; i0 < size; i0 += kBlock)
                for (std::size_t j = j0; j < std::min(size, j0 + kBlock); ++j)
                    for (std::size_t i = i0; i < std::min(size, i0 + kBlock); ++i)
                        copy[i * size + j] = static_cast<double>(v[j * size + i]);
    };
    if (TYPEOF(x) == REALSXP)
        transpose(REAL(x));
    else
        transpose(INTEGER(x));
    return copy;
}

// The dense routine scans all n entries of a row for each settled node, the
// sparse one only the stored entries, with a heap step for each improvement;
// measured from R at n = 2000, the sparse one is the faster up to about half
// of the entries stored (bench/hosts/r_vs_peers.R times both routes). The dense
// routine also needs n * n < 2^31.
constexpr std::int64_t kSparseShare = 2;

bool prefer_sparse(std::int32_t n, std::int64_t entries) {
    const std::int64_t cells = std::int64_t{n} * n;
    return cells > std::numeric_limits<std::int32_t>::max() || entries * kSparseShare <= cells;
}

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

SEXP quorvex_label_dense(SEXP x, SEXP method) {
    const std::int32_t n = square_extent(x, "adjacency");
    const int labelling = single_int(method, "method");
    const bool by_propagation = labelling == kPropagation;
    const Scan s = scan_dense(x, n, false);
    if (s.status != kOk) return scan_failure(s);
    // Weak components do not depend on the direction of the edges, and strong
    // ones are the same for the graph and its transpose, so the columns serve
    // as rows; the propagation method reads R's rows.
    return label(by_propagation ? rows_of_dense(x, n, s.entries) : columns_of_dense(x, n, s.entries), labelling);
}

SEXP quorvex_label_sparse(SEXP p, SEXP i, SEXP x, SEXP n, SEXP method) {
    const int labelling = single_int(method, "method");
    return label(rows_of_slots(p, i, x, single_int(n, "n"), labelling == kPropagation), labelling);
}

SEXP quorvex_distances_dense(SEXP x, SEXP from, SEXP paths, SEXP limit, SEXP nearest) {
    const std::int32_t n = square_extent(x, "weights");
    const bool with_paths = single_int(paths, "predecessors") != 0;
    const double reach = checked_limit(limit);
    const bool one_search = single_int(nearest, "nearest") != 0;
    const Scan s = scan_dense(x, n, true);
    if (s.status != kOk) return scan_failure(s);
    // A limit and the nearest source are the compressed-row search's.
    if (one_search || reach < R_PosInf || prefer_sparse(n, s.entries))
        return searches(rows_of_dense(x, n, s.entries), from, with_paths, reach, one_search);
    const double *weights = row_major_copy(x, n);
    return all_sources(from, n, with_paths, [&](std::int32_t source, double *work) {
        std::int32_t status = QUORVEX_STATUS_OK;
        dijkstraStatus(weights, &n, &source, work, &status);
        return status;
    });
}

SEXP quorvex_distances_sparse(SEXP p, SEXP i, SEXP x, SEXP n, SEXP from, SEXP paths, SEXP limit, SEXP nearest) {
    const bool with_paths = single_int(paths, "predecessors") != 0;
    const double reach = checked_limit(limit);
    const bool one_search = single_int(nearest, "nearest") != 0;
    return searches(rows_of_slots(p, i, x, single_int(n, "n"), true), from, with_paths, reach, one_search);
}

}  // extern "C"
