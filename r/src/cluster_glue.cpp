// Randomised clustering for the R function: one call builds the full matrix
// with one marker for every missing distance, then runs the library once per
// seed drawn from R's generator.
#include "glue.h"
#include "quorvex.h"

#include <R_ext/Utils.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace quorvex::r {
namespace {

// Missing: NA or NaN, equal to the caller's marker, or beyond max_distance.
// Every one is written as -Inf, which no distance that is not missing may
// equal (check() refuses -Inf distances unless -Inf is the marker).
struct Missing {
    bool has_marker;
    double marker;
    double max_distance;

    bool operator()(double v) const { return std::isnan(v) || (has_marker && v == marker) || v > max_distance; }
};

constexpr double kMarker = -INFINITY;
constexpr std::size_t kBlock = 64;

Missing missing_rule(SEXP marker, SEXP max_distance) {
    if (marker != R_NilValue && (TYPEOF(marker) != REALSXP || XLENGTH(marker) != 1))
        Rf_error("'missing' must be NULL or one number");
    if (TYPEOF(max_distance) != REALSXP || XLENGTH(max_distance) != 1 || std::isnan(REAL(max_distance)[0]))
        Rf_error("'max_distance' must be one number");
    return Missing{marker != R_NilValue, marker != R_NilValue ? REAL(marker)[0] : 0.0, REAL(max_distance)[0]};
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The distances as R holds them: a dist object's n(n - 1)/2 values by
// columns of the lower triangle, or a full column-major matrix.
struct Distances {
    const double *v;
    std::size_t n;
    bool full;

    // Entry (i, j), i > j, of the lower triangle; `at` walks a dist object.
    double lower(std::size_t i, std::size_t j, std::size_t &at) const { return full ? v[j * n + i] : v[at++]; }
};

// Calls body(i, j) for every i > j, block by block, so that reading or
// writing the upper triangle alongside does not stride across the matrix.
template <class F>
bool each_pair_blocked(std::size_t n, F &&body) {
    for (std::size_t j0 = 0; j0 < n; j0 += kBlock)
        for (std::size_t i0 = j0; i0 < n; i0 += kBlock)
            for (std::size_t j = j0; j < std::min(n, j0 + kBlock); ++j)
                for (std::size_t i = std::max(i0, j + 1); i < std::min(n, i0 + kBlock); ++i)
                    if (!body(i, j)) return false;
    return true;
}

// kOk, or the first -Inf that is not missing, or (for a matrix) the first
// pair of entries that differ.
SEXP check(const Distances &d, const Missing &missing) {
    std::size_t at = 0;
    for (std::size_t j = 0; j < d.n; ++j)
        for (std::size_t i = j + 1; i < d.n; ++i) {
            const double v = d.lower(i, j, at);
            if (v == kMarker && !missing(v)) return result(kNegativeInfinity, i + 1, j + 1, R_NilValue);
        }
    std::size_t where_i = 0, where_j = 0;
    if (d.full && !each_pair_blocked(d.n, [&](std::size_t i, std::size_t j) {
            if (same(d.v[j * d.n + i], d.v[i * d.n + j])) return true;
            where_i = i;
            where_j = j;
            return false;
        }))
        return result(kAsymmetric, where_i + 1, where_j + 1, R_NilValue);
    return R_NilValue;
}

// The symmetric matrix the library reads (its diagonal is never read).
void fill(double *w, const Distances &d, const Missing &missing) {
    std::size_t at = 0;
    for (std::size_t j = 0; j < d.n; ++j) {
        w[j * d.n + j] = 0.0;
        for (std::size_t i = j + 1; i < d.n; ++i) {
            const double v = d.lower(i, j, at);
            w[j * d.n + i] = missing(v) ? kMarker : v;
        }
    }
    each_pair_blocked(d.n, [&](std::size_t i, std::size_t j) {
        w[i * d.n + j] = w[j * d.n + i];
        return true;
    });
}

void check_interrupt(void *) { R_CheckUserInterrupt(); }

// True when the user has asked to interrupt (the request is then used up);
// unlike R_CheckUserInterrupt it returns instead of unwinding, so storage of
// our own can be released first.
bool interrupted() { return R_ToplevelExec(check_interrupt, nullptr) == FALSE; }

enum class Runs { done, out_of_memory, interrupted };

// Adds the histograms of the runs to total (n ints, zeroed by the caller).
// Calls no R function that can unwind: the matrix is ours to release.
Runs run_all(const Distances &d, const Missing &missing, const int *seeds, R_xlen_t count, int *total,
             std::int32_t *run) {
    const std::size_t n = d.n;
    std::unique_ptr<double[]> w(new (std::nothrow) double[n * n]);
    if (!w) return Runs::out_of_memory;
    fill(w.get(), d, missing);
    const std::int32_t size = static_cast<std::int32_t>(n);
    const double marker = kMarker;
    for (R_xlen_t r = 0; r < count; ++r) {
        std::fill(run, run + n, 0);
        rand_hclust_seeded(w.get(), &size, &marker, run, &seeds[r]);
        std::int64_t counted = 0;
        for (std::size_t s = 0; s < n; ++s) counted += run[s];
        // A finished run counts every object in some cluster.
        if (counted == 0) return Runs::out_of_memory;
        for (std::size_t s = 0; s < n; ++s) total[s] += run[s];
        if (interrupted()) return Runs::interrupted;
    }
    return Runs::done;
}

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

// The summed histogram of one run per seed; d is a dist object's values or
// a full matrix that must be exactly symmetric (NA and NaN equal to each
// other, the diagonal ignored).
SEXP quorvex_cluster_histogram(SEXP d, SEXP size, SEXP marker, SEXP max_distance, SEXP seeds) {
    const Missing missing = missing_rule(marker, max_distance);
    const int n = single_int(size, "n");
    if (n < 0 || TYPEOF(d) != REALSXP) Rf_error("'d' must be a dist object or a numeric matrix");
    if (TYPEOF(seeds) != INTSXP) Rf_error("the seeds must be integers");
    const std::size_t m = static_cast<std::size_t>(n);
    if (m * m > 2147483647u) Rf_error("'d' must describe fewer than 46341 objects");
    const bool full = Rf_isMatrix(d) && XLENGTH(d) == static_cast<R_xlen_t>(m * m);
    if (!full && XLENGTH(d) != static_cast<R_xlen_t>(m * (m - (m > 0)) / 2))
        Rf_error("'d' must hold n(n - 1)/2 distances");
    const Distances distances{REAL(d), m, full};
    SEXP refused = check(distances, missing);
    if (refused != R_NilValue) return refused;

    SEXP counts = PROTECT(Rf_allocVector(INTSXP, n));
    std::fill(INTEGER(counts), INTEGER(counts) + m, 0);
    std::int32_t *run = scratch<std::int32_t>(m);
    const Runs outcome =
        m == 0 ? Runs::done : run_all(distances, missing, INTEGER(seeds), XLENGTH(seeds), INTEGER(counts), run);
    UNPROTECT(1);
    if (outcome == Runs::interrupted) Rf_error("cluster_size_histogram: interrupted");
    if (outcome == Runs::out_of_memory) return result(kOutOfMemory, 0, 0, R_NilValue);
    return success(counts);
}

}  // extern "C"
