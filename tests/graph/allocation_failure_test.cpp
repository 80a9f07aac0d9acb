// When scratch storage cannot be obtained, every routine returns without
// writing its outputs. Array allocation is replaced in this program so that
// it can be made to fail on demand.
#include "quorvex.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Replaces the array forms of new and delete so that a flag can make nothrow array allocation
// return null, then calls the graph routines and checks that their outputs keep the fill values.
// The fixture raises the flag before each test body, and each body lowers it before checking
// results. The last test runs without the fixture, as a control that labels do get written when
// allocation works.
bool g_fail_arrays = false;

// A zero-byte request asks for one byte, because malloc(0) may return null and that would look
// like a failure.
void *allocate(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
}  // namespace

// Array forms only; scratch storage is always an array.
void *operator new[](std::size_t bytes) {
    // This form ignores g_fail_arrays, so only nothrow array requests fail on demand.
    if (void *p = allocate(bytes)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept {
    return g_fail_arrays ? nullptr : allocate(bytes);
}
// Both array forms of new draw from malloc, so every array delete has to end in free.
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using quorvex::test::Guarded;

class FailingScratch : public ::testing::Test {
protected:
    void SetUp() override { g_fail_arrays = true; }
    void TearDown() override { g_fail_arrays = false; }
    // With all entries 1.0 every node neighbours every other, so a routine that did run would
    // replace the fill values.
    const std::vector<double> matrix_ = std::vector<double>(16, 1.0);
    const std::int32_t n_ = 4;
};

TEST_F(FailingScratch, ComponentRoutinesWriteNoLabel) {
    Guarded<std::int32_t> a(4, 42), b(4, 42), c(4, 42), d(4, 42);
    const std::int32_t one = 1, zero = 0;
    weakConnexSym(matrix_.data(), n_, a.data());
    weakConnexAssym(matrix_.data(), n_, b.data());
    getConnex(matrix_.data(), &n_, &one, c.data());
    getConnex(matrix_.data(), &n_, &zero, d.data());
    g_fail_arrays = false;
    for (auto *g : {&a, &b, &c, &d}) {
        EXPECT_TRUE(g->payload_equals(std::vector<std::int32_t>(4, 42)));
        EXPECT_TRUE(g->guards_intact());
    }
}

TEST_F(FailingScratch, DijkstraWritesNoPath) {
    Guarded<double> paths(12, -7.0);
    const std::int32_t source = 1;
    dijkstra(matrix_.data(), &n_, &source, paths.data());
    g_fail_arrays = false;
    EXPECT_TRUE(paths.payload_equals(std::vector<double>(12, -7.0)));
    EXPECT_TRUE(paths.guards_intact());
}

TEST_F(FailingScratch, RoutinesWithoutScratchStillWork) {
    const std::int32_t values[] = {5, 0};
    EXPECT_EQ(checkZero(values, 2), 1);
    std::vector<std::int32_t> labels = {3, 1, 2, 4};
    // Row 0 lists all four nodes, so the smallest of 3, 1, 2 and 4 goes to each of them.
    expand(matrix_.data(), n_, labels.data(), 0);
    g_fail_arrays = false;
    EXPECT_EQ(labels, (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST(ScratchAvailable, SameCallsWriteWhenAllocationSucceeds) {
    const std::vector<double> m(16, 1.0);
    Guarded<std::int32_t> labels(4, 42);
    weakConnexAssym(m.data(), 4, labels.data());
    EXPECT_EQ(labels.values(), (std::vector<std::int32_t>{1, 1, 1, 1}));
}

}  // namespace
