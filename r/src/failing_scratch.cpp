// The R side of the failing-scratch build (failing_scratch.h): without it,
// the routine answers NULL, so a test can tell which build it has.
#include "failing_scratch.h"
#include "glue.h"

extern "C" SEXP quorvex_scratch_failure(SEXP grants) {
#if defined(QUORVEX_FAILING_SCRATCH)
    const int next = quorvex::r::single_int(grants, "grants");
    return Rf_ScalarReal(static_cast<double>(quorvex::failing::exchange(next)));
#else
    (void)grants;
    return R_NilValue;
#endif
}
