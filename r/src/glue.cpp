/*
 * Packs a status, two detail numbers and a value into one R list, and reads integers and matrix
 * extents from R arguments, raising an R error on a wrong type or shape.
 */
#include "glue.h"

namespace quorvex::r {

SEXP result(int status, std::int64_t first, std::int64_t second, SEXP value) {
    // The value may arrive fresh and unprotected, and the allocations below can trigger a
    // collection.
    PROTECT(value);
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 3));
    SET_VECTOR_ELT(out, 0, Rf_ScalarInteger(status));
    SEXP detail = Rf_allocVector(REALSXP, 2);
    SET_VECTOR_ELT(out, 1, detail);
    REAL(detail)[0] = static_cast<double>(first);
    REAL(detail)[1] = static_cast<double>(second);
    SET_VECTOR_ELT(out, 2, value);
    UNPROTECT(2);
    return out;
}

int single_int(SEXP x, const char *name) {
    if ((TYPEOF(x) != INTSXP && TYPEOF(x) != LGLSXP) || XLENGTH(x) != 1 || INTEGER(x)[0] == NA_INTEGER)
        Rf_error("'%s' must be one integer", name);
    return INTEGER(x)[0];
}

std::int32_t square_extent(SEXP x, const char *name) {
    if (TYPEOF(x) != REALSXP && TYPEOF(x) != INTSXP && TYPEOF(x) != LGLSXP)
        Rf_error("'%s' must be a numeric or logical matrix", name);
    SEXP dim = Rf_getAttrib(x, R_DimSymbol);
    // A plain vector has no dim attribute, so the type test must come before INTEGER reads it.
    if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2 || INTEGER(dim)[0] != INTEGER(dim)[1])
        Rf_error("'%s' must be a square matrix", name);
    return INTEGER(dim)[0];
}

}  // namespace quorvex::r
