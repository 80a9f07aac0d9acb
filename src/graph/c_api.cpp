// C edges of the graph routines.
#include "quorvex.h"

#include "graph/components.h"

extern "C" {

QUORVEX_API int32_t checkZero(const int32_t *values, int32_t n) noexcept {
    return quorvex::graph::check_zero(values, n);
}

}  // extern "C"
