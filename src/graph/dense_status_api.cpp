// C edges of the dense component labelling and shortest paths that check
// their counts and report every outcome as a status.
#include "quorvex.h"

#include "graph/components.h"
#include "graph/shortest_paths.h"
#include "scratch.h"

#include <cstdint>

namespace {

// Positions in the dense routines are formed as 32-bit products.
bool too_large(std::int32_t n) { return std::int64_t{n} * n > INT32_MAX; }

// The core's answer as a status; an exception escaping it (there is none
// by design) means that storage ran out before anything was written.
template <class Core>
std::int32_t run(Core &&core) noexcept {
    std::int32_t status = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] { status = core() ? QUORVEX_STATUS_OK : QUORVEX_STATUS_OUT_OF_MEMORY; });
    return status;
}

}  // namespace

extern "C" {

QUORVEX_API void getConnexStatus(const double *adjacency, const int32_t *n, const int32_t *symmetric, int32_t *labels,
                                 int32_t *status) noexcept {
    if (*n < 0) {
        *status = QUORVEX_STATUS_NEGATIVE_N;
    } else if (too_large(*n)) {
        *status = QUORVEX_STATUS_TOO_LARGE;
    } else {
        *status = run([&] { return quorvex::graph::get_connex(adjacency, *n, *symmetric, labels); });
    }
}

QUORVEX_API void dijkstraStatus(const double *weights, const int32_t *n, const int32_t *source, double *paths,
                                int32_t *status) noexcept {
    if (*n < 0) {
        *status = QUORVEX_STATUS_NEGATIVE_N;
    } else if (too_large(*n)) {
        *status = QUORVEX_STATUS_TOO_LARGE;
    } else if (*source < 1 || *source > *n) {
        *status = QUORVEX_STATUS_SOURCE_OUT_OF_RANGE;
    } else {
        *status = run([&] { return quorvex::graph::dijkstra(weights, *n, *source, paths); });
    }
}

}  // extern "C"
