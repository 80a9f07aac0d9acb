// C edge of the label matching that reports its outcome as a status: it
// prints nothing and never ends the process, so a host can raise its own
// error once the call has returned.
#include "quorvex.h"

#include "assign/label_matching.h"

#include <cstdint>

extern "C" {

QUORVEX_API void getOptAssignStatus(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k,
                                    const int32_t *len, const int32_t *maximise, int32_t *match,
                                    int32_t *status) noexcept {
    using quorvex::assign::Status;
    if (*k < 0 || *len < 0) {
        *status = QUORVEX_STATUS_NEGATIVE_N;
        return;
    }
    // The k x k table is addressed with 32-bit positions.
    if (std::int64_t{*k} * *k > INT32_MAX) {
        *status = QUORVEX_STATUS_TOO_LARGE;
        return;
    }
    switch (quorvex::assign::match_labels(labelsA, labelsB, *k, *len, *maximise != 0, match).status) {
    case Status::solved:
        *status = QUORVEX_STATUS_OK;
        return;
    case Status::out_of_memory:
        *status = QUORVEX_STATUS_OUT_OF_MEMORY;
        return;
    case Status::failed_check:
        *status = QUORVEX_STATUS_FAILED_CHECK;
        return;
    }
}

}  // extern "C"
