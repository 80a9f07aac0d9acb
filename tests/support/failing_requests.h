// Scratch requests that fail on demand: a test program that includes this
// header (in one source file) replaces the non-throwing array new, through
// which the library takes its scratch, so that the k-th request of a call
// fails. A program that also routes another allocator here (the assignment
// record's calloc) wraps it around grant_request().
#pragma once

#include "quorvex.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

namespace quorvex::test {
// Requests still granted before one fails; negative grants all. After the
// failed one every request fails too, or, with g_one_fails, none does.
inline long g_grants_left = -1;
inline bool g_one_fails = false;
inline long g_requests = 0;
// Bytes asked for by the requests granted since the last with_grants began.
inline std::size_t g_bytes = 0;

// Counts one request; false when it is to fail.
inline bool grant_request() noexcept {
    ++g_requests;
    if (g_grants_left == 0) {
        if (g_one_fails) g_grants_left = -1;
        return false;
    }
    if (g_grants_left > 0) --g_grants_left;
    return true;
}

// Runs call() with `grants` requests granted (negative: all), and with
// one_fails only the next one refused; returns the number of requests it
// made.
template <class Call>
long with_grants(long grants, const Call &call, bool one_fails = false) {
    g_grants_left = grants;
    g_one_fails = one_fails;
    g_requests = 0;
    g_bytes = 0;
    call();
    g_grants_left = -1;
    g_one_fails = false;
    return g_requests;
}

// `call(out)` writes `cells` values of type T into out; a call that reports
// a status returns it. With every request granted the call must change out
// (and report QUORVEX_STATUS_OK); then, for each k below the number of
// requests that call made, a call whose k-th request fails (and every later
// one, or with one_fails that one alone) must leave out and its guards as
// they were (and report QUORVEX_STATUS_OUT_OF_MEMORY). At least `least`
// requests are expected.
template <class T, class Call>
void expect_each_failure_writes_nothing(std::size_t cells, long least, const Call &call, bool one_fails = false) {
    constexpr bool kReports = !std::is_void_v<std::invoke_result_t<const Call &, Guarded<T> &>>;
    const T fill = T(-7);
    const auto run = [&](long grants, Guarded<T> &out, std::int32_t expected) {
        return with_grants(
            grants,
            [&] {
                if constexpr (kReports) {
                    EXPECT_EQ(call(out), expected);
                } else {
                    (void)expected;
                    call(out);
                }
            },
            one_fails);
    };
    Guarded<T> full(cells, fill);
    const long requests = run(-1, full, QUORVEX_STATUS_OK);
    ASSERT_GE(requests, least);
    EXPECT_NE(full.values(), std::vector<T>(cells, fill));
    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(testing::Message() << "request " << grants << " of " << requests << " refused");
        Guarded<T> out(cells, fill);
        run(grants, out, QUORVEX_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(out.values(), std::vector<T>(cells, fill));
        EXPECT_TRUE(out.guards_intact());
    }
}
}  // namespace quorvex::test

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    if (!quorvex::test::grant_request()) return nullptr;
    quorvex::test::g_bytes += size;
    return std::malloc(size ? size : 1);
}
// The throwing form (the standard library's buffers) is never refused; it
// takes malloc too, so that every array goes back through the one delete[]
// (AddressSanitizer reports a mismatch otherwise).
void *operator new[](std::size_t size) {
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
