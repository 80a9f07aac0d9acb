// Scratch requests that fail on demand, for the tables that fail each
// request of a host function in turn. Compiled in only where
// QUORVEX_FAILING_SCRATCH is defined: the R package installed with
// --configure-args=--enable-failing-scratch, and the test copy of the
// library that the Python suite loads. It replaces the non-throwing array
// new, through which the library takes its scratch, and (linked with
// --wrap=calloc) the calloc of the solver's record; the object that
// includes it must be linked with -Bsymbolic-functions, so that the
// library's own requests reach these definitions and no one else's do.
#pragma once

#if defined(QUORVEX_FAILING_SCRATCH)
#  include <cstddef>
#  include <cstdlib>
#  include <new>

namespace quorvex::failing {

// Requests still granted; negative grants every one. Once it reaches 0,
// every later request fails too.
inline long grants_left = -1;
inline long requests = 0;

inline bool grant() noexcept {
    ++requests;
    if (grants_left == 0) return false;
    if (grants_left > 0) --grants_left;
    return true;
}

// The requests made since the previous exchange; from now on `grants` are
// granted (negative: all).
inline long exchange(long grants) noexcept {
    const long made = requests;
    requests = 0;
    grants_left = grants;
    return made;
}

}  // namespace quorvex::failing

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    if (!quorvex::failing::grant()) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}
// The other array forms take malloc too (and are never refused), so that
// every array goes back through the one delete[]: a sanitizer reports a
// malloc'ed block given to its own delete[].
void *operator new[](std::size_t size) {
    if (void *p = std::malloc(size > 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

extern "C" void *__real_calloc(std::size_t count, std::size_t size);
extern "C" void *__wrap_calloc(std::size_t count, std::size_t size) {
    if (!quorvex::failing::grant()) return nullptr;
    return __real_calloc(count, size);
}
#endif
