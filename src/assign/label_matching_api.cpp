// C edge of the label matching: it reports the kernel's outcome.
#include "quorvex.h"

#include "assign/hungarian_report.h"
#include "assign/label_matching.h"

extern "C" {

QUORVEX_API void getOptAssign(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k, const int32_t *len,
                              const int32_t *maximise, int32_t *match) noexcept {
    quorvex::assign::report(quorvex::assign::match_labels(labelsA, labelsB, *k, *len, *maximise != 0, match));
}

}  // extern "C"
