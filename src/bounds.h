// Checks of the invariants that end a scan or keep an index in range where
// the loop itself does not test it. The sanitizer and fuzz builds compile
// them (QUORVEX_CHECK_BOUNDS); elsewhere they cost nothing. A failed check
// means the library is broken: the process ends at once, naming the place.
#pragma once

#if defined(QUORVEX_CHECK_BOUNDS)
#  include <cstdio>
#  include <cstdlib>

namespace quorvex::detail {
[[noreturn]] inline void bound_failed(const char *what, const char *file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: bound does not hold: %s\n", file, line, what);
    std::abort();
}
}  // namespace quorvex::detail

#  define QUORVEX_BOUND(cond) \
    ((cond) ? static_cast<void>(0) : ::quorvex::detail::bound_failed(#cond, __FILE__, __LINE__))
#else
#  define QUORVEX_BOUND(cond) static_cast<void>(0)
#endif
