// Assignment problems and label matching for the R functions: the matching
// through its status form, the integer solver through its internal entries.
// Both report a failed allocation or self-check, which the R side raises as
// an error once this code has returned, where the library's printing edges
// would print or end the process.
#include "glue.h"
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/label_matching.h"
#include "assign/outcome.h"

namespace quorvex::r {
namespace {

// A status of getOptAssignStatus other than OK as the glue's failure.
SEXP library_failure(std::int32_t status) {
    switch (status) {
    case QUORVEX_STATUS_OUT_OF_MEMORY:
        return result(kOutOfMemory, 0, 0, R_NilValue);
    case QUORVEX_STATUS_FAILED_CHECK:
        return result(kFailedCheck, 0, 0, R_NilValue);
    default:
        return result(kLibraryStatus, status, 0, R_NilValue);
    }
}

SEXP outcome_failure(const assign::Outcome &o) {
    const int status = o.status == assign::Status::out_of_memory ? kOutOfMemory : kFailedCheck;
    // The function and line of a failed allocation go into the message.
    return result(status, o.line, 0, o.function != nullptr ? Rf_mkString(o.function) : R_NilValue);
}

// R's column-major nrow x ncol matrix as the solver's rows with stride ncol
// (ncol >= nrow, so ncol is the size of the square record).
std::int32_t *row_major_costs(SEXP cost, std::int32_t rows, std::int32_t cols) {
    const std::size_t r = static_cast<std::size_t>(rows), c = static_cast<std::size_t>(cols);
    std::int32_t *costs = scratch<std::int32_t>(r * c);
    for (std::size_t j = 0; j < c; ++j)
        for (std::size_t i = 0; i < r; ++i)
            costs[i * c + j] =
                TYPEOF(cost) == INTSXP ? INTEGER(cost)[j * r + i] : static_cast<std::int32_t>(REAL(cost)[j * r + i]);
    return costs;
}

// Whole numbers within the int32 range, as the R side has checked; checked
// again here because a conversion of anything else is undefined.
void check_costs(SEXP cost, std::size_t cells) {
    if (TYPEOF(cost) == INTSXP) {
        for (std::size_t e = 0; e < cells; ++e)
            if (INTEGER(cost)[e] == NA_INTEGER) Rf_error("'cost' must not hold NA");
        return;
    }
    if (TYPEOF(cost) != REALSXP) Rf_error("'cost' must be a numeric matrix");
    for (std::size_t e = 0; e < cells; ++e) {
        const double v = REAL(cost)[e];
        if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != static_cast<double>(static_cast<std::int64_t>(v)))
            Rf_error("'cost' must hold whole numbers within the 32-bit integer range");
    }
}

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

SEXP quorvex_solve_assignment(SEXP cost, SEXP maximum) {
    SEXP dim = Rf_getAttrib(cost, R_DimSymbol);
    if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2) Rf_error("'cost' must be a matrix");
    const std::int32_t rows = INTEGER(dim)[0], cols = INTEGER(dim)[1];
    if (rows > cols) Rf_error("'cost' must not have more rows than columns");
    if (std::int64_t{cols} * cols > INT32_MAX) Rf_error("'cost' needs a problem of more than 2^31 - 1 cells");
    const int mode = single_int(maximum, "maximum") != 0 ? 1 : 0;
    check_costs(cost, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    SEXP columns = PROTECT(Rf_allocVector(INTSXP, rows));
    const std::int32_t *costs = row_major_costs(cost, rows, cols);

    // From here to release() nothing may raise an R error: the record owns
    // storage that only release() gives back.
    HungarianProblem problem{};
    quorvex::assign::Outcome o = quorvex::assign::build(problem, costs, rows, cols, mode);
    if (o.status == quorvex::assign::Status::solved) o = quorvex::assign::solve(problem);
    if (o.status == quorvex::assign::Status::solved)
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t j = 0; j < cols; ++j)
                if (problem.assignment[i][j] != 0) INTEGER(columns)[i] = j + 1;
    quorvex::assign::release(problem);

    SEXP out = o.status == quorvex::assign::Status::solved ? success(columns) : outcome_failure(o);
    UNPROTECT(1);
    return out;
}

// x and y: codes 1..k of the two labelings (the R side made them so).
SEXP quorvex_match_labels(SEXP x, SEXP y, SEXP k, SEXP maximum) {
    const std::int32_t labels = single_int(k, "k");
    const bool maximise = single_int(maximum, "maximum") != 0;
    if (TYPEOF(x) != INTSXP || TYPEOF(y) != INTSXP || XLENGTH(x) != XLENGTH(y))
        Rf_error("'x' and 'y' must be integer codes of the same length");
    if (XLENGTH(x) > R_xlen_t{2147483647} || labels < 0) Rf_error("too many items or a negative 'k'");
    // Before anything of size k is allocated: the library refuses k*k past
    // 2^31 - 1 cells, and R's vector of k would be allocated for nothing.
    if (std::int64_t{labels} * labels > INT32_MAX) Rf_error("'k' must be at most 46340 (k*k below 2^31)");
    SEXP match = PROTECT(Rf_allocVector(INTSXP, labels));
    const std::int32_t len = static_cast<std::int32_t>(XLENGTH(x)), mode = maximise ? 1 : 0;
    std::int32_t status = QUORVEX_STATUS_OK;
    getOptAssignStatus(INTEGER(x), INTEGER(y), &labels, &len, &mode, INTEGER(match), &status);
    SEXP out = status == QUORVEX_STATUS_OK ? success(match) : library_failure(status);
    UNPROTECT(1);
    return out;
}

}  // extern "C"
