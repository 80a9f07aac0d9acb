// Randomised clustering for the R function: the distances reach the library
// as R holds them where nothing in them is to change (a dist object's values
// are the condensed form, a symmetric column-major matrix reads as its
// transpose), and otherwise as one condensed copy with one marker for every
// missing distance; then one run per seed drawn from R's generator.
#include "glue.h"
#include "quorvex.h"

#include <R_ext/Utils.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

namespace quorvex::r {
namespace {

// The codes of this glue beside glue.h's, which clustering.R reads before
// glue_value() does.
enum ClusterStatus : int {
    kNegativeDistance = 31,  // a negative distance that is not missing, at detail (row, column)
    kSumsOverflow = 32,      // n^2/4 times the largest |distance| reaches the largest double
    kInterrupted = 33,       // the user interrupted between two runs
};

// Missing: NA or NaN, equal to the caller's marker, or beyond max_distance.
struct Missing {
    bool has_marker;
    double marker;
    double max_distance;

    bool operator()(double v) const { return std::isnan(v) || (has_marker && v == marker) || v > max_distance; }
    // Missing, but not already the caller's marker: a cell the library must
    // be handed another value for.
    bool to_mark(double v) const { return std::isnan(v) || (v > max_distance && !(has_marker && v == marker)); }
};

// The marker of a condensed copy: no distance that is not missing is -Inf,
// as negative distances are refused.
constexpr double kCopyMarker = -INFINITY;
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
// columns of the lower triangle (the pairs i < j by rows, as the library's
// condensed form), or a full column-major matrix.
struct Distances {
    const double *v;
    std::size_t n;
    bool full;

    // Entry (i, j), i > j, of the lower triangle; `at` walks a dist object.
    double lower(std::size_t i, std::size_t j, std::size_t &at) const { return full ? v[j * n + i] : v[at++]; }
};

// Calls body(i, j) for every i > j, block by block, so that reading the
// upper triangle alongside does not stride across the matrix.
template <class F>
bool each_pair_blocked(std::size_t n, F &&body) {
    for (std::size_t j0 = 0; j0 < n; j0 += kBlock)
        for (std::size_t i0 = j0; i0 < n; i0 += kBlock)
            for (std::size_t j = j0; j < std::min(n, j0 + kBlock); ++j)
                for (std::size_t i = std::max(i0, j + 1); i < std::min(n, i0 + kBlock); ++i)
                    if (!body(i, j)) return false;
    return true;
}

// What one pass over the pairs learns.
struct Survey {
    bool marks = false;     // some cell must be handed over as the marker
    double largest = 0.0;   // the largest finite |distance| that is not missing
    std::size_t neg_i = 0;  // the first negative distance that is not missing
    std::size_t neg_j = 0;  // (1-based; 0: none)
};

Survey survey(const Distances &d, const Missing &missing) {
    Survey s;
    std::size_t at = 0;
    for (std::size_t j = 0; j < d.n; ++j)
        for (std::size_t i = j + 1; i < d.n; ++i) {
            const double v = d.lower(i, j, at);
            s.marks = s.marks || missing.to_mark(v);
            if (missing(v)) continue;
            if (std::isfinite(v)) s.largest = std::max(s.largest, std::fabs(v));
            if (v < 0 && s.neg_i == 0) {
                s.neg_i = i + 1;
                s.neg_j = j + 1;
            }
        }
    return s;
}

// The refusals in the order the Python package makes them: a matrix that
// is not symmetric, sums that could overflow (a pair of clusters sums up to
// n^2/4 distances), a negative distance; R_NilValue when none applies.
SEXP refusal(const Distances &d, const Survey &s) {
    std::size_t where_i = 0, where_j = 0;
    if (d.full && !each_pair_blocked(d.n, [&](std::size_t i, std::size_t j) {
            if (same(d.v[j * d.n + i], d.v[i * d.n + j])) return true;
            where_i = i;
            where_j = j;
            return false;
        }))
        return result(kAsymmetric, where_i + 1, where_j + 1, R_NilValue);
    const double n = static_cast<double>(d.n);
    if (!(n * n / 4 * s.largest < DBL_MAX)) {
        SEXP largest = PROTECT(Rf_ScalarReal(s.largest));
        SEXP refused = result(kSumsOverflow, 0, 0, largest);
        UNPROTECT(1);
        return refused;
    }
    if (s.neg_i != 0) return result(kNegativeDistance, s.neg_i, s.neg_j, R_NilValue);
    return R_NilValue;
}

// The condensed copy with the marker in every missing cell.
void fill(double *w, const Distances &d, const Missing &missing) {
    std::size_t at = 0, k = 0;
    for (std::size_t j = 0; j < d.n; ++j)
        for (std::size_t i = j + 1; i < d.n; ++i, ++k) {
            const double v = d.lower(i, j, at);
            w[k] = missing(v) ? kCopyMarker : v;
        }
}

void check_interrupt(void *) { R_CheckUserInterrupt(); }

// True when the user has asked to interrupt (the request is then used up);
// unlike R_CheckUserInterrupt it returns instead of unwinding, so storage of
// our own can be released first.
bool interrupted() { return R_ToplevelExec(check_interrupt, nullptr) == FALSE; }

// Adds the histograms of the runs to total (n ints, zeroed by the caller);
// kOk, kOutOfMemory, kLibraryStatus or kInterrupted. Calls no R function
// that can unwind: the copy is ours to release.
int run_all(const Distances &d, const Missing &missing, bool marks, const int *seeds, R_xlen_t count, int *total,
            std::int32_t *run) {
    const std::size_t n = d.n;
    std::unique_ptr<double[]> copy;
    const double *values = d.v;
    bool condensed = !d.full;
    double marker = missing.has_marker ? missing.marker : NAN;  // NaN matches nothing
    if (marks) {
        copy.reset(new (std::nothrow) double[n * (n - 1) / 2]);
        if (!copy) return kOutOfMemory;
        fill(copy.get(), d, missing);
        values = copy.get();
        condensed = true;
        marker = kCopyMarker;
    }
    const std::int32_t size = static_cast<std::int32_t>(n);
    for (R_xlen_t r = 0; r < count; ++r) {
        std::fill(run, run + n, 0);
        std::int32_t status = -1;
        if (condensed)
            rand_hclust_condensed(values, &size, &marker, run, &seeds[r], &status);
        else
            rand_hclust_seeded_status(values, &size, &marker, run, &seeds[r], &status);
        if (status == QUORVEX_STATUS_OUT_OF_MEMORY) return kOutOfMemory;
        if (status != QUORVEX_STATUS_OK) return kLibraryStatus;
        for (std::size_t s = 0; s < n; ++s) total[s] += run[s];
        if (interrupted()) return kInterrupted;
    }
    return kOk;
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
    const Survey found = survey(distances, missing);
    SEXP refused = refusal(distances, found);
    if (refused != R_NilValue) return refused;

    SEXP counts = PROTECT(Rf_allocVector(INTSXP, n));
    std::fill(INTEGER(counts), INTEGER(counts) + m, 0);
    std::int32_t *run = scratch<std::int32_t>(m);
    const int outcome =
        m == 0 ? kOk : run_all(distances, missing, found.marks, INTEGER(seeds), XLENGTH(seeds), INTEGER(counts), run);
    UNPROTECT(1);
    if (outcome != kOk) return result(outcome, 0, 0, R_NilValue);
    return success(counts);
}

}  // extern "C"
