// C edge of the real-valued assignment: the checks in the order of the
// statuses, and nothing written but *status unless the result is certified.
#include "quorvex.h"

#include "assign/real_assignment.h"
#include "scratch.h"

namespace {

namespace real = quorvex::assign::real;

// A failed check leaves the switch for the final return, so a value matching no case is also
// reported as a failure, never as OK.
int32_t status_of(real::Result r) noexcept {
    switch (r) {
    case real::Result::solved:
        return QUORVEX_STATUS_OK;
    case real::Result::out_of_memory:
        return QUORVEX_STATUS_OUT_OF_MEMORY;
    case real::Result::infeasible:
        return QUORVEX_STATUS_INFEASIBLE;
    case real::Result::failed_check:
        break;
    }
    return QUORVEX_STATUS_FAILED_CHECK;
}

}  // namespace

extern "C" {

QUORVEX_API void solveAssignment(const double *costs, const int32_t *rows, const int32_t *cols, const int32_t *maximize,
                                 int32_t *rowToCol, int32_t *status) noexcept {
    const int32_t r = *rows, c = *cols;
    // Tested before the empty case, so 0 rows with -1 columns is an error, and before the casts to
    // size_t, which would turn a negative into a huge size.
    if (r < 0 || c < 0) {
        *status = QUORVEX_STATUS_NEGATIVE_N;
        return;
    }
    // The solver needs at least one row and column. With 3 rows and 0 columns, three zeros are
    // written: every row is left out.
    if (r == 0 || c == 0) {
        for (int32_t i = 0; i < r; ++i) rowToCol[i] = 0;
        *status = QUORVEX_STATUS_OK;
        return;
    }
    // When maximising, the negation makes -inf the forbidden cell and +inf the invalid one.
    const real::Costs problem{costs, static_cast<std::size_t>(r), static_cast<std::size_t>(c), *maximize != 0};
    const real::Summary summary = real::summarise(problem);
    if (!summary.valid) {
        *status = QUORVEX_STATUS_INVALID_COST;
        return;
    }
    // Stands unless the lambda below runs through to its assignment.
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge(
        [&] { code = status_of(real::solve(problem, real::tolerance(problem, summary.magnitude), rowToCol)); });
    *status = code;
}

}  // extern "C"
