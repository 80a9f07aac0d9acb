/*
 * Finds the first zero by a forward scan; {0, 4} and {3, 4} both give 0.
 */
#include "graph/components.h"

namespace quorvex::graph {

std::int32_t check_zero(const std::int32_t *values, std::int32_t n) {
    if (n <= 0 || values[0] == 0) return 0;
    for (std::int32_t p = 1; p < n; ++p)
        if (values[p] == 0) return p;
    return 0;
}

}  // namespace quorvex::graph
