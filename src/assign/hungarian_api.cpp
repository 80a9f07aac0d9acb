// C edges of the assignment solver: they report the kernel's outcome.
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/hungarian_report.h"

extern "C" {

QUORVEX_API void hungarian_init(HungarianProblem *problem, const int32_t *costs, int32_t rows, int32_t cols,
                                int32_t mode) noexcept {
    quorvex::assign::report(quorvex::assign::build(*problem, costs, rows, cols, mode));
}

QUORVEX_API void hungarian_solve(HungarianProblem *problem) noexcept {
    quorvex::assign::report(quorvex::assign::solve(*problem));
}

QUORVEX_API void hungarian_free(HungarianProblem *problem) noexcept { quorvex::assign::release(*problem); }

}  // extern "C"
