// Scratch requests that fail on demand: a test program that includes this
// header (in one source file) replaces the non-throwing array new, through
// which the library takes its scratch, so that the k-th request of a call
// fails.
#pragma once

#include <cstdlib>
#include <new>

namespace quorvex::test {
// Requests still granted before one fails; negative grants all.
inline long g_grants_left = -1;
inline long g_requests = 0;

// Runs call() with `grants` requests granted (negative: all); returns the
// number of requests it made.
template <class Call>
long with_grants(long grants, const Call &call) {
    g_grants_left = grants;
    g_requests = 0;
    call();
    g_grants_left = -1;
    return g_requests;
}
}  // namespace quorvex::test

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    ++quorvex::test::g_requests;
    if (quorvex::test::g_grants_left == 0) return nullptr;
    if (quorvex::test::g_grants_left > 0) --quorvex::test::g_grants_left;
    return std::malloc(size ? size : 1);
}
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
