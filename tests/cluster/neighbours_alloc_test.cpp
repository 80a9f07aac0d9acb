// Scratch storage that cannot be obtained: the library takes its scratch
// through the non-throwing array new, which this program replaces so that
// the k-th request fails. The output must then be left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "quorvex.h"
#include "support/host_vectors.h"

namespace {
// Requests still granted before one fails; negative grants all.
long g_grants_left = -1;
long g_requests = 0;
}  // namespace

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    ++g_requests;
    if (g_grants_left == 0) return nullptr;
    if (g_grants_left > 0) --g_grants_left;
    return std::malloc(size ? size : 1);
}
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(EstimKRmlScratch, FailedAllocationWritesNothing) {
    const std::vector<double> points = {0, 0, 1, 0, 0, 1, 1, 1, 0.5, 0.5, 2, 2};
    const std::vector<double> weights = {-1.0};
    const std::int32_t n = 6, dim = 2, k_min = 1, k_max = 3;
    const double angle = 0.0;
    const auto call = [&](long grants, quorvex::test::Guarded<std::int32_t> &out) {
        g_grants_left = grants;
        g_requests = 0;
        estimK_RML(points.data(), weights.data(), &n, &dim, &k_min, &k_max, &angle, out.data());
        g_grants_left = -1;
        return g_requests;
    };
    quorvex::test::Guarded<std::int32_t> full(n * k_max, -7);
    const long requests = call(-1, full);
    ASSERT_GT(requests, 0);
    EXPECT_NE(full.get(0), -7);
    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(grants);
        quorvex::test::Guarded<std::int32_t> out(n * k_max, -7);
        call(grants, out);
        EXPECT_EQ(out.values(), std::vector<std::int32_t>(n * k_max, -7));
        EXPECT_TRUE(out.guards_intact());
    }
}

}  // namespace
