// One index buffer shared by threads: its parts built side by side into the
// one buffer, then row blocks read from it side by side, several rounds.
// The buffer must equal the one built in a single call and the rows the
// whole table of estimK_RML; under ThreadSanitizer this also shows that the
// parts write disjoint doubles and that reading writes nothing.
#include "cluster/neighbour_index_build.h"
#include "support/seeded.h"

#include "quorvex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

namespace {

using quorvex::test::Rng;

constexpr int kThreads = 4;

TEST(Concurrency, ThreadsShareOneIndexBuffer) {
    Rng rng(98000);
    std::int32_t n = 3000, dim = 2, k_min = 2, k_max = 8;
    const double angle = 0.1, no_weights = -1.0;
    std::vector<double> points(static_cast<std::size_t>(n) * dim);
    for (double &v : points) v = quorvex::test::uniform_real(rng, -1, 1);
    std::vector<std::int32_t> whole(static_cast<std::size_t>(n) * k_max);
    estimK_RML(points.data(), &no_weights, &n, &dim, &k_min, &k_max, &angle, whole.data());
    const std::vector<double> single = quorvex::test::build_index(points, n, dim, k_max);
    const double length = static_cast<double>(single.size());

    for (int round = 0; round < 3; ++round) {
        std::vector<double> index(single.size(), -3.0);
        std::int32_t parts = 16, status = -1;
        estimK_RML_index_build(points.data(), &n, &dim, &k_max, &parts, index.data(), &length, &status);
        ASSERT_EQ(status, QUORVEX_STATUS_OK);
        ASSERT_EQ(parts, 16);
        std::vector<std::int32_t> table(whole.size(), -7), by_caller(whole.size(), -7), statuses(2 * kThreads, -1);
        std::atomic<std::int32_t> next_part{0};
        std::latch built(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Parts are taken in turn, so that threads interleave on the buffer.
                std::int32_t code = QUORVEX_STATUS_OK;
                for (std::int32_t part = next_part++; part < parts; part = next_part++) {
                    std::int32_t s = -1;
                    estimK_RML_index_part(&n, &dim, &k_max, &parts, &part, index.data(), &length, &s);
                    if (s != QUORVEX_STATUS_OK) code = s;
                }
                statuses[static_cast<std::size_t>(t)] = code;
                // Every part is done once all threads arrive; one of them seals.
                built.arrive_and_wait();
                if (t == 0) estimK_RML_index_seal(points.data(), &n, &dim, &k_max, index.data(), &length, &code);
                statuses[static_cast<std::size_t>(kThreads + t)] = code;
            });
        for (auto &th : threads) th.join();
        for (std::int32_t s : statuses) EXPECT_EQ(s, QUORVEX_STATUS_OK);
        ASSERT_EQ(index, single);

        threads.clear();
        std::latch start(kThreads);
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Threads 0 and 1 take halves of the caller's order, 2 and 3
                // halves of the index's, each writing its own rows.
                const std::int32_t half = t % 2, in_index_order = t / 2;
                const std::int32_t first = n * half / 2, count = n * (half + 1) / 2 - first;
                std::vector<std::int32_t> &into = in_index_order ? table : by_caller;
                start.arrive_and_wait();
                estimK_RML_index_rows(points.data(), &no_weights, &n, &dim, &k_min, &k_max, &angle, index.data(),
                                      &length, &first, &count, &in_index_order,
                                      into.data() + (in_index_order ? 0 : std::size_t(first) * k_max),
                                      &statuses[static_cast<std::size_t>(t)]);
            });
        for (auto &th : threads) th.join();
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(statuses[static_cast<std::size_t>(t)], QUORVEX_STATUS_OK);
        EXPECT_EQ(table, whole);
        EXPECT_EQ(by_caller, whole);
    }
}

}  // namespace
