// C edges of the assignment routines.
#include "quorvex.h"

#include "assign/hungarian.h"
#include "assign/label_matching.h"

extern "C" {

// The Outcome is dropped; after a failed allocation the record is left 0 x 0 with null arrays.
QUORVEX_API void hungarian_init(HungarianProblem *problem, const int32_t *costs, int32_t rows,
                                int32_t cols, int32_t mode) noexcept {
    quorvex::assign::build(*problem, costs, rows, cols, mode);
}

// The Outcome is dropped here too, and a failed allocation leaves the record untouched.
QUORVEX_API void hungarian_solve(HungarianProblem *problem) noexcept {
    quorvex::assign::solve(*problem);
}

QUORVEX_API void hungarian_free(HungarianProblem *problem) noexcept {
    quorvex::assign::release(*problem);
}

// match receives 0-based columns although labels count from 1; on failure it stays unwritten.
QUORVEX_API void getOptAssign(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k,
                              const int32_t *len, const int32_t *maximise, int32_t *match) noexcept {
    quorvex::assign::match_labels(labelsA, labelsB, *k, *len, *maximise != 0, match);
}

}  // extern "C"
