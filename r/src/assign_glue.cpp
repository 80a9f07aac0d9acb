// Assignment problems and label matching for the R functions, each through
// an export that reports a failed allocation or self-check in its status,
// which the R side raises as an error once this code has returned.
#include "glue.h"
#include "quorvex.h"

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

}  // namespace
}  // namespace quorvex::r

using namespace quorvex::r;

extern "C" {

// Real-valued assignment through solveAssignment. R's column-major nrow x
// ncol matrix is, read row-major, its ncol x nrow transpose, so the library
// reads a double matrix in place and assigns each R column a row; the
// answer per R row is the inverse, NA for a row left out. An integer matrix
// is converted first (its NA refused). Library statuses other than success,
// out-of-memory and the failed check go back as kLibraryStatus with the code
// as detail, for the R side to raise.
SEXP quorvex_solve_assignment(SEXP cost, SEXP maximum) {
    SEXP dim = Rf_getAttrib(cost, R_DimSymbol);
    if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2) Rf_error("'cost' must be a matrix");
    if (TYPEOF(cost) != REALSXP && TYPEOF(cost) != INTSXP) Rf_error("'cost' must be a numeric matrix");
    const std::int32_t rows = INTEGER(dim)[0], cols = INTEGER(dim)[1];
    const std::int32_t maximise = single_int(maximum, "maximum") != 0 ? 1 : 0;
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const double *costs = nullptr;
    if (TYPEOF(cost) == REALSXP) {
        costs = REAL(cost);
    } else {
        double *converted = scratch<double>(cells);
        for (std::size_t e = 0; e < cells; ++e) {
            if (INTEGER(cost)[e] == NA_INTEGER) Rf_error("'cost' must not hold NA");
            converted[e] = INTEGER(cost)[e];
        }
        costs = converted;
    }
    std::int32_t *rowOfColumn = scratch<std::int32_t>(static_cast<std::size_t>(cols));
    std::int32_t status = -1;
    solveAssignment(costs, &cols, &rows, &maximise, rowOfColumn, &status);
    if (status == QUORVEX_STATUS_OUT_OF_MEMORY) return result(kOutOfMemory, 0, 0, R_NilValue);
    if (status == QUORVEX_STATUS_FAILED_CHECK) return result(kFailedCheck, 0, 0, R_NilValue);
    if (status != QUORVEX_STATUS_OK) return result(kLibraryStatus, status, 0, R_NilValue);
    SEXP columns = PROTECT(Rf_allocVector(INTSXP, rows));
    for (std::int32_t i = 0; i < rows; ++i) INTEGER(columns)[i] = NA_INTEGER;
    for (std::int32_t j = 0; j < cols; ++j)
        if (rowOfColumn[j] > 0) INTEGER(columns)[rowOfColumn[j] - 1] = j + 1;
    SEXP out = success(columns);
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
