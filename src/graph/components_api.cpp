// C edges of component labelling.
#include "quorvex.h"

#include "graph/components.h"
#include "scratch.h"

extern "C" {

QUORVEX_API void getConnex(const double *adjacency, const int32_t *n, const int32_t *symmetric,
                           int32_t *labels) noexcept {
    // Both n and symmetric are dereferenced on each call, so neither pointer may be null.
    quorvex::run_at_edge([&] { quorvex::graph::get_connex(adjacency, *n, *symmetric, labels); });
}

// Needs no run_at_edge wrapper for storage: the scan only reads values and requests no scratch.
QUORVEX_API int32_t checkZero(const int32_t *values, int32_t n) noexcept {
    return quorvex::graph::check_zero(values, n);
}

QUORVEX_API void weakConnexSym(const double *adjacency, int32_t n, int32_t *labels) noexcept {
    quorvex::run_at_edge([&] { quorvex::graph::weak_connex_sym(adjacency, n, labels); });
}

// node is a zero-based row and must lie in 0..n-1 when n > 0.
QUORVEX_API void expand(const double *adjacency, int32_t n, int32_t *labels, int32_t node) noexcept {
    quorvex::run_at_edge([&] { quorvex::graph::expand(adjacency, n, labels, node); });
}

QUORVEX_API void weakConnexAssym(const double *adjacency, int32_t n, int32_t *labels) noexcept {
    // The callee returns before writing any label when its scratch storage cannot be obtained.
    quorvex::run_at_edge([&] { quorvex::graph::weak_connex_assym(adjacency, n, labels); });
}

}  // extern "C"
