// Adaptive and nearest neighbours for the R functions. R hands over its
// points transposed (t(x): a dim x n matrix, whose column-major storage is
// the library's row-major n x dim) and, for a weight matrix, its transpose
// too, so that no block copies them again. The index is built once per R
// call into an R vector, which forked workers share; each block of rows is
// one call of estimK_RML_index_rows, and its n x kMax table comes back into
// an R matrix, 0 ("no neighbour") turned into NA. The library checks the
// arguments and reports by its status; the glue checks only the types and
// lengths that keep the library within R's vectors.
#include "glue.h"
#include "quorvex.h"

#include "cluster/neighbours/nearest_candidates.h"

namespace quorvex::r {
namespace {

struct Cloud {
    std::int32_t n = 0;
    std::int32_t dim = 0;
    const double *points = nullptr;  // row-major n x dim
};

Cloud transposed_points(SEXP xt) {
    SEXP dims = Rf_getAttrib(xt, R_DimSymbol);
    if (TYPEOF(xt) != REALSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2) Rf_error("'x' must be a numeric matrix");
    Cloud c;
    c.dim = INTEGER(dims)[0];
    c.n = INTEGER(dims)[1];
    c.points = REAL(xt);
    return c;
}

SEXP status_result(std::int32_t status) {
    if (status == QUORVEX_STATUS_OUT_OF_MEMORY) return result(kOutOfMemory, 0, 0, R_NilValue);
    return result(kLibraryStatus, status, 0, R_NilValue);
}

// The rows first .. first + count - 1 through the index; the status.
std::int32_t select(const Cloud &c, const double *weights, std::int32_t k_min, std::int32_t k_max, double angle,
                    SEXP index, std::int32_t first, std::int32_t count, std::int32_t *table) {
    if (TYPEOF(index) != REALSXP) Rf_error("'index' must be a numeric vector");
    const double length = static_cast<double>(XLENGTH(index));
    const std::int32_t caller_order = 0;
    std::int32_t status = -1;
    estimK_RML_index_rows(c.points, weights, &c.n, &c.dim, &k_min, &k_max, &angle, REAL(index), &length, &first, &count,
                          &caller_order, table, &status);
    return status;
}

std::int32_t *table_for(std::int32_t count, std::int32_t k) {
    if (count < 0 || k < 0) Rf_error("the block of rows must have a size and a width of at least 0");
    return scratch<std::int32_t>(static_cast<std::size_t>(count) * static_cast<std::size_t>(k));
}

// The table as R's n x k matrix, NA for the unused positions.
SEXP as_r_matrix(const std::int32_t *table, std::int32_t n, std::int32_t k) {
    SEXP m = PROTECT(Rf_allocMatrix(INTSXP, n, k));
    const std::size_t rows = static_cast<std::size_t>(n), cols = static_cast<std::size_t>(k);
    int *out = INTEGER(m);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t l = 0; l < cols; ++l) {
            const std::int32_t id = table[i * cols + l];
            out[l * rows + i] = id == 0 ? NA_INTEGER : id;
        }
    UNPROTECT(1);
    return m;
}

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

// The index of the cloud t(xt) for k_max candidates, as a numeric vector.
SEXP quorvex_neighbour_index(SEXP xt, SEXP k_max) {
    const Cloud c = transposed_points(xt);
    const std::int32_t k = single_int(k_max, "k_max");
    double length = 0.0;
    std::int32_t status = -1, parts = 1;
    estimK_RML_index_size(&c.n, &c.dim, &k, &length, &status);
    if (status != QUORVEX_STATUS_OK) return status_result(status);
    SEXP index = PROTECT(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(length)));
    estimK_RML_index_build(c.points, &c.n, &c.dim, &k, &parts, REAL(index), &length, &status);
    SEXP out = status == QUORVEX_STATUS_OK ? success(index) : status_result(status);
    UNPROTECT(1);
    return out;
}

// weights_t: NULL, or the transposed n x n weight matrix with its first
// cell already 0 (the library reads a negative first value as "no matrix").
SEXP quorvex_adaptive_neighbours(SEXP xt, SEXP k_min, SEXP k_max, SEXP angle, SEXP weights_t, SEXP index, SEXP first,
                                 SEXP count) {
    // Between blocks: Ctrl-C raises R's interrupt here, before anything is
    // allocated.
    R_CheckUserInterrupt();
    const Cloud c = transposed_points(xt);
    const int low = single_int(k_min, "k_min"), high = single_int(k_max, "k_max");
    const int from = single_int(first, "first"), rows = single_int(count, "count");
    if (TYPEOF(angle) != REALSXP || XLENGTH(angle) != 1) Rf_error("'angle_limit' must be one number");
    const double none = -1.0;
    const double *measures = &none;
    if (weights_t != R_NilValue) {
        const double n = static_cast<double>(c.n);
        if (TYPEOF(weights_t) != REALSXP || static_cast<double>(XLENGTH(weights_t)) != n * n || c.n == 0)
            Rf_error("'weights' must be a numeric n x n matrix");
        measures = REAL(weights_t);
    }
    std::int32_t *table = table_for(rows, high);
    const std::int32_t status = select(c, measures, low, high, REAL(angle)[0], index, from, rows, table);
    return status == QUORVEX_STATUS_OK ? success(as_r_matrix(table, rows, high)) : status_result(status);
}

// Plain k nearest neighbours: the selection with k_min = k_max = k keeps all
// k nearest, and an angle limit of +Inf rejects none (with 1, rounding puts
// some cosines just below -1 and screens candidates out of order). The
// distances are the library's own, from its inline distance.
SEXP quorvex_nearest_neighbours(SEXP xt, SEXP k, SEXP index, SEXP first, SEXP count) {
    R_CheckUserInterrupt();
    const Cloud c = transposed_points(xt);
    const int wanted = single_int(k, "k");
    const int from = single_int(first, "first"), block = single_int(count, "count");
    const double none = -1.0;
    std::int32_t *table = table_for(block, wanted);
    const std::int32_t status = select(c, &none, wanted, wanted, R_PosInf, index, from, block, table);
    if (status != QUORVEX_STATUS_OK) return status_result(status);
    SEXP list = PROTECT(Rf_allocVector(VECSXP, 2));
    SET_VECTOR_ELT(list, 0, as_r_matrix(table, block, wanted));
    SEXP dist = Rf_allocMatrix(REALSXP, block, wanted);
    SET_VECTOR_ELT(list, 1, dist);
    const std::size_t rows = static_cast<std::size_t>(block), cols = static_cast<std::size_t>(wanted);
    const std::int64_t dim = c.dim;
    for (std::size_t i = 0; i < rows; ++i) {
        const double *xi = c.points + (static_cast<std::int64_t>(from) + static_cast<std::int64_t>(i)) * dim;
        for (std::size_t l = 0; l < cols; ++l) {
            const double *xj = c.points + static_cast<std::int64_t>(table[i * cols + l] - 1) * dim;
            REAL(dist)[l * rows + i] = quorvex::cluster::point_distance(xi, xj, dim);
        }
    }
    SEXP out = success(list);
    UNPROTECT(1);
    return out;
}

}  // extern "C"
