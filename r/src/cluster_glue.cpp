// Randomised clustering for the R function: the full matrix with one marker
// for every missing distance is built once, then each run is one call of the
// library with a seed drawn from R's generator.
#include "glue.h"
#include "quorvex.h"

#include <cmath>

namespace quorvex::r {
namespace {

// Missing: NA or NaN, equal to the caller's marker, or beyond max_distance.
// Every one is written as -Inf, which no distance that is not missing can
// equal (the R side refuses -Inf distances unless -Inf is the marker).
struct Missing {
    bool has_marker;
    double marker;
    double max_distance;

    bool operator()(double v) const {
        return std::isnan(v) || (has_marker && v == marker) || v > max_distance;
    }
};

constexpr double kMarker = -INFINITY;

double mapped(double v, const Missing &missing) {
    if (missing(v)) return kMarker;
    if (v == kMarker) Rf_error("'d' must not hold -Inf (unless 'missing' is -Inf)");
    return v;
}

Missing missing_rule(SEXP marker, SEXP max_distance) {
    if (marker != R_NilValue && (TYPEOF(marker) != REALSXP || XLENGTH(marker) != 1))
        Rf_error("'missing' must be NULL or one number");
    if (TYPEOF(max_distance) != REALSXP || XLENGTH(max_distance) != 1 || std::isnan(REAL(max_distance)[0]))
        Rf_error("'max_distance' must be one number");
    return Missing{marker != R_NilValue, marker != R_NilValue ? REAL(marker)[0] : 0.0, REAL(max_distance)[0]};
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

// The n x n matrix from a dist object's n(n - 1)/2 distances (by columns of
// the lower triangle) or from a full matrix that must be exactly symmetric
// (NA and NaN equal to each other, the diagonal ignored). Its diagonal is 0:
// the clustering never reads it.
SEXP quorvex_cluster_matrix(SEXP d, SEXP size, SEXP marker, SEXP max_distance) {
    const Missing missing = missing_rule(marker, max_distance);
    const int n = single_int(size, "n");
    if (n < 0 || TYPEOF(d) != REALSXP) Rf_error("'d' must be a dist object or a numeric matrix");
    const std::size_t m = static_cast<std::size_t>(n);
    const bool full = XLENGTH(d) == static_cast<R_xlen_t>(m * m) && Rf_isMatrix(d);
    if (!full && XLENGTH(d) != static_cast<R_xlen_t>(m * (m - (m > 0)) / 2))
        Rf_error("'d' must hold n(n - 1)/2 distances");
    if (m * m > 2147483647u) Rf_error("'d' must describe fewer than 46341 objects");
    SEXP out = PROTECT(Rf_allocMatrix(REALSXP, n, n));
    double *w = REAL(out);
    const double *v = REAL(d);
    std::size_t at = 0;  // the position in a dist object's vector
    for (std::size_t j = 0; j < m; ++j) {
        w[j * m + j] = 0.0;
        for (std::size_t i = j + 1; i < m; ++i) {
            const double lower = full ? v[j * m + i] : v[at++];
            if (full && !same(lower, v[i * m + j])) {
                UNPROTECT(1);
                return result(kAsymmetric, static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(j) + 1,
                              R_NilValue);
            }
            w[j * m + i] = w[i * m + j] = mapped(lower, missing);
        }
    }
    SEXP done = success(out);
    UNPROTECT(1);
    return done;
}

// The histogram of the runs with these seeds, summed.
SEXP quorvex_cluster_runs(SEXP w, SEXP seeds) {
    const std::int32_t n = square_extent(w, "d");
    if (TYPEOF(w) != REALSXP || TYPEOF(seeds) != INTSXP) Rf_error("'d' and the seeds have the wrong types");
    const std::size_t m = static_cast<std::size_t>(n);
    SEXP counts = PROTECT(Rf_allocVector(INTSXP, n));
    int *total = INTEGER(counts);
    for (std::size_t s = 0; s < m; ++s) total[s] = 0;
    std::int32_t *run = scratch<std::int32_t>(m);
    const double marker = kMarker;
    for (R_xlen_t r = 0; r < XLENGTH(seeds); ++r) {
        for (std::size_t s = 0; s < m; ++s) run[s] = 0;
        rand_hclust_seeded(REAL(w), &n, &marker, run, &INTEGER(seeds)[r]);
        std::int64_t counted = 0;
        for (std::size_t s = 0; s < m; ++s) counted += run[s];
        // A finished run counts every object in some cluster.
        if (n > 0 && counted == 0) {
            UNPROTECT(1);
            return result(kOutOfMemory, 0, 0, R_NilValue);
        }
        for (std::size_t s = 0; s < m; ++s) total[s] += run[s];
        R_CheckUserInterrupt();
    }
    SEXP out = success(counts);
    UNPROTECT(1);
    return out;
}

}  // extern "C"
