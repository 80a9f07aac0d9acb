// Adaptive and nearest neighbours for the R functions: R's n x dim matrix of
// points goes to the library by rows, and its n x kMax table of neighbours
// comes back into an R matrix, 0 ("no neighbour") turned into NA.
#include "glue.h"
#include "quorvex.h"

#include <cmath>

namespace quorvex::r {
namespace {

// The largest tables the library states it takes: n*dim points, and n*n
// weights, below 2^31. It forms their positions in 64 bits; the limit is
// its stated one, not an overflow.
constexpr std::size_t kMaxCells = 2147483647;

struct Cloud {
    std::int32_t n = 0;
    std::int32_t dim = 0;
    double *points = nullptr;  // row-major n x dim
};

// The points of R's column-major matrix, row by row, as the library reads
// them; the R side has checked that they are finite.
Cloud row_major_points(SEXP x) {
    SEXP dims = Rf_getAttrib(x, R_DimSymbol);
    if (TYPEOF(x) != REALSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2) Rf_error("'x' must be a numeric matrix");
    Cloud c;
    c.n = INTEGER(dims)[0];
    c.dim = INTEGER(dims)[1];
    const std::size_t n = static_cast<std::size_t>(c.n), dim = static_cast<std::size_t>(c.dim);
    if (n * dim > kMaxCells) Rf_error("'x' must have fewer than 2^31 entries");
    c.points = scratch<double>(n * dim);
    const double *v = REAL(x);
    for (std::size_t k = 0; k < dim; ++k)
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(v[k * n + i])) Rf_error("'x' must hold finite coordinates");
            c.points[i * dim + k] = v[k * n + i];
        }
    return c;
}

// The rows first .. first + count - 1 of the selection, by estimK_RML_rows,
// which equals the same rows of the whole table; ok is false when it could
// not obtain its scratch.
std::int32_t *select(const Cloud &c, const double *weights, std::int32_t k_min, std::int32_t k_max, double angle,
                     std::int32_t first, std::int32_t count, bool &ok) {
    if (k_min < 0 || k_max < 0 || k_min > k_max || (c.n > 0 && k_max > c.n - 1))
        Rf_error("'k_min' and 'k_max' must satisfy 0 <= k_min <= k_max <= n - 1");
    if (std::isnan(angle)) Rf_error("'angle_limit' must not be NaN");
    if (first < 0 || count < 0 || first > c.n - count) Rf_error("the rows must lie within 1..n");
    const std::size_t cells = static_cast<std::size_t>(count) * static_cast<std::size_t>(k_max);
    std::int32_t *table = scratch<std::int32_t>(cells);
    ok = true;
    if (c.n == 0) return table;
    std::int32_t status = -1;
    estimK_RML_rows(c.points, weights, &c.n, &c.dim, &k_min, &k_max, &angle, &first, &count, table, &status);
    if (status == QUORVEX_STATUS_OUT_OF_MEMORY)
        ok = false;
    else if (status != QUORVEX_STATUS_OK)
        Rf_error("the neighbour selection refused its arguments (status %d)", status);
    return table;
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

// The Euclidean distance as the library forms it: the squares of the
// coordinate differences summed in coordinate order, then the root.
double distance(const Cloud &c, std::size_t i, std::size_t j) {
    const std::size_t dim = static_cast<std::size_t>(c.dim);
    const double *a = c.points + i * dim;
    const double *b = c.points + j * dim;
    double sum = 0.0;
    for (std::size_t k = 0; k < dim; ++k) {
        const double d = a[k] - b[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

SEXP out_of_memory() { return result(kOutOfMemory, 0, 0, R_NilValue); }

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

SEXP quorvex_adaptive_neighbours(SEXP x, SEXP k_min, SEXP k_max, SEXP angle, SEXP weights, SEXP first, SEXP count) {
    const Cloud c = row_major_points(x);
    const int low = single_int(k_min, "k_min"), high = single_int(k_max, "k_max");
    const int from = single_int(first, "first"), rows = single_int(count, "count");
    if (TYPEOF(angle) != REALSXP || XLENGTH(angle) != 1) Rf_error("'angle_limit' must be one number");
    // No matrix is the single value -1. A matrix goes by rows: weights[i, g]
    // is the measure of neighbour g of point i. Its first cell, the unused
    // diagonal entry of point 1, is set to 0, because the library takes a
    // negative first value for "no matrix".
    double none = -1.0;
    const double *measures = &none;
    if (weights != R_NilValue) {
        const std::size_t n = static_cast<std::size_t>(c.n);
        SEXP dims = Rf_getAttrib(weights, R_DimSymbol);
        if (TYPEOF(weights) != REALSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2 || INTEGER(dims)[0] != c.n ||
            INTEGER(dims)[1] != c.n)
            Rf_error("'weights' must be a numeric n x n matrix");
        if (n * n > kMaxCells) Rf_error("'weights' must have fewer than 2^31 entries");
        double *rows = scratch<double>(n * n);
        const double *w = REAL(weights);
        for (std::size_t g = 0; g < n; ++g)
            for (std::size_t i = 0; i < n; ++i) rows[i * n + g] = w[g * n + i];
        if (n > 0) rows[0] = 0.0;
        measures = rows;
    }
    bool ok = false;
    const std::int32_t *table = select(c, measures, low, high, REAL(angle)[0], from, rows, ok);
    return ok ? success(as_r_matrix(table, rows, high)) : out_of_memory();
}

// Plain k nearest neighbours: the selection with k_min = k_max = k keeps all
// k nearest, and an angle limit of +Inf rejects none (with 1, rounding puts
// some cosines just below -1 and screens candidates out of order).
SEXP quorvex_nearest_neighbours(SEXP x, SEXP k, SEXP first, SEXP count) {
    const Cloud c = row_major_points(x);
    const int wanted = single_int(k, "k");
    const int from = single_int(first, "first"), block = single_int(count, "count");
    const double none = -1.0;
    bool ok = false;
    const std::int32_t *table = select(c, &none, wanted, wanted, R_PosInf, from, block, ok);
    if (!ok) return out_of_memory();
    SEXP list = PROTECT(Rf_allocVector(VECSXP, 2));
    SET_VECTOR_ELT(list, 0, as_r_matrix(table, block, wanted));
    SEXP dist = Rf_allocMatrix(REALSXP, block, wanted);
    SET_VECTOR_ELT(list, 1, dist);
    const std::size_t rows = static_cast<std::size_t>(block), cols = static_cast<std::size_t>(wanted);
    const std::size_t offset = static_cast<std::size_t>(from);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t l = 0; l < cols; ++l)
            REAL(dist)[l * rows + i] = distance(c, offset + i, static_cast<std::size_t>(table[i * cols + l]) - 1);
    SEXP out = success(list);
    UNPROTECT(1);
    return out;
}

}  // extern "C"
