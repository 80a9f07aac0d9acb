// Two-lane vectors (one SSE2 register of reals) for the row loops of the
// graph routines. Each lane does exactly the IEEE operation the scalar code
// would, so the results do not depend on the lanes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvex::graph::lanes {

constexpr std::size_t kWidth = 2;

using Reals = double __attribute__((vector_size(kWidth * sizeof(double))));
using Mask = std::int64_t __attribute__((vector_size(kWidth * sizeof(std::int64_t))));  // compared Reals
using Ints = std::int32_t __attribute__((vector_size(kWidth * sizeof(std::int32_t))));

inline Reals load(const double *p) {
    Reals v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline Ints load(const std::int32_t *p) {
    Ints v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(double *p, Reals v) { std::memcpy(p, &v, sizeof v); }
inline void store(std::int32_t *p, Ints v) { std::memcpy(p, &v, sizeof v); }

inline Reals splat(double x) { return Reals{x, x}; }
inline Ints splat(std::int32_t x) { return Ints{x, x}; }

// A comparison of Reals as a mask of 32-bit lanes.
inline Ints narrow(Mask m) { return __builtin_convertvector(m, Ints); }

inline bool any(Mask m) { return (m[0] | m[1]) != 0; }
inline bool any(Ints m) { return (m[0] | m[1]) != 0; }

}  // namespace quorvex::graph::lanes
