// Registration of the glue: only these routines are reachable from R, each
// by .Call with its number of arguments checked.
#include "glue.h"
#include "quorvex.h"

#include <R_ext/Rdynload.h>
#include <R_ext/Visibility.h>

extern "C" {

// The glue routines are declared here by hand, listed in one table with their argument counts, and
// handed to R when it loads the package. C linkage leaves parameter types out of the symbol, so a
// prototype that disagrees with its definition still links; prototype, definition and table count
// must change together.
SEXP quorvex_label_dense(SEXP, SEXP);
SEXP quorvex_label_sparse(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_distances_dense(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_distances_sparse(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_solve_assignment(SEXP, SEXP);
SEXP quorvex_match_labels(SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_neighbour_index(SEXP, SEXP);
SEXP quorvex_adaptive_neighbours(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_nearest_neighbours(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_cluster_histogram(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP quorvex_scratch_failure(SEXP);

// The numbers are macros fixed when the glue is compiled, not values asked of the library at run
// time.
SEXP quorvex_library_version() {
    SEXP v = PROTECT(Rf_allocVector(INTSXP, 3));
    INTEGER(v)[0] = QUORVEX_VERSION_MAJOR;
    INTEGER(v)[1] = QUORVEX_VERSION_MINOR;
    INTEGER(v)[2] = QUORVEX_VERSION_PATCH;
    UNPROTECT(1);
    return v;
}

// The casts erase the signatures, so the compiler cannot compare a count with its prototype:
// quorvex_distances_sparse takes eight SEXP and must say 8. R reads entries until the null name,
// so that row stays last.
static const R_CallMethodDef call_routines[] = {
    {"quorvex_label_dense", reinterpret_cast<DL_FUNC>(&quorvex_label_dense), 2},
    {"quorvex_label_sparse", reinterpret_cast<DL_FUNC>(&quorvex_label_sparse), 5},
    {"quorvex_distances_dense", reinterpret_cast<DL_FUNC>(&quorvex_distances_dense), 5},
    {"quorvex_distances_sparse", reinterpret_cast<DL_FUNC>(&quorvex_distances_sparse), 8},
    {"quorvex_solve_assignment", reinterpret_cast<DL_FUNC>(&quorvex_solve_assignment), 2},
    {"quorvex_match_labels", reinterpret_cast<DL_FUNC>(&quorvex_match_labels), 4},
    {"quorvex_neighbour_index", reinterpret_cast<DL_FUNC>(&quorvex_neighbour_index), 2},
    {"quorvex_adaptive_neighbours", reinterpret_cast<DL_FUNC>(&quorvex_adaptive_neighbours), 8},
    {"quorvex_nearest_neighbours", reinterpret_cast<DL_FUNC>(&quorvex_nearest_neighbours), 5},
    {"quorvex_cluster_histogram", reinterpret_cast<DL_FUNC>(&quorvex_cluster_histogram), 5},
    {"quorvex_library_version", reinterpret_cast<DL_FUNC>(&quorvex_library_version), 0},
    {"quorvex_scratch_failure", reinterpret_cast<DL_FUNC>(&quorvex_scratch_failure), 1},
    {nullptr, nullptr, 0}};

// Compiled hidden like the rest of the package; R finds this by name.
attribute_visible void R_init_quorvex(DllInfo *dll) {
    R_registerRoutines(dll, nullptr, call_routines, nullptr, nullptr);
    // Switches off the search of the library's exported symbols for names absent from the table.
    R_useDynamicSymbols(dll, FALSE);
    // R code must then pass the registered symbol object to .Call; a name given as a string is
    // refused.
    R_forceSymbols(dll, TRUE);
}

}  // extern "C"
