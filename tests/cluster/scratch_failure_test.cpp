// Scratch storage that cannot be obtained, for the neighbour selection and
// the clustering: the library takes its scratch through the non-throwing
// array new, which this program replaces so that the k-th request fails.
// The output must then be left as it was, and the row range must report it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "cluster/neighbour_index_build.h"
#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/neighbours.h"
#include "quorvex.h"
#include "scratch.h"
#include "support/failing_requests.h"
#include "support/host_vectors.h"

namespace {

using quorvex::test::expect_each_failure_writes_nothing;
using quorvex::test::Guarded;

// An export with a status output, called as the failure check expects: it
// returns the status, which starts at a value no export writes.
template <class Call>
auto reporting(Call call) {
    return [call](Guarded<std::int32_t> &out) {
        std::int32_t status = -1;
        call(out.data(), &status);
        return status;
    };
}

// n points in the plane, scattered over a grid of step 1/13; past 1009
// points they repeat.
std::vector<double> spread_points(std::int32_t n) {
    std::vector<double> points(2 * static_cast<std::size_t>(n));
    for (std::size_t p = 0; p < points.size(); ++p) points[p] = static_cast<double>((p * 7919) % 1009) / 13.0;
    return points;
}

TEST(EstimKRmlScratch, FailedAllocationWritesNothing) {
    const std::vector<double> points = {0, 0, 1, 0, 0, 1, 1, 1, 0.5, 0.5, 2, 2};
    const std::vector<double> weights = {-1.0};
    const std::int32_t n = 6, dim = 2, k_min = 1, k_max = 3;
    const double angle = 0.0;
    expect_each_failure_writes_nothing<std::int32_t>(n * k_max, 1, [&](Guarded<std::int32_t> &out) {
        estimK_RML(points.data(), weights.data(), &n, &dim, &k_min, &k_max, &angle, out.data());
    });
}

// The row range reports a failed request by its status, on the scan's and
// the tree's clouds, and writes nothing else.
TEST(EstimKRmlRowsScratch, FailedAllocationGivesItsStatus) {
    for (const std::int32_t n : {6, 3000}) {
        SCOPED_TRACE(n);
        const std::vector<double> points = spread_points(n);
        const std::int32_t dim = 2, k_min = 1, k_max = 3, first = n / 3, count = n / 2;
        const double weights = -1.0, angle = 0.0;
        expect_each_failure_writes_nothing<std::int32_t>(
            static_cast<std::size_t>(count) * k_max, 4, reporting([&](std::int32_t *out, std::int32_t *status) {
                estimK_RML_rows(points.data(), &weights, &n, &dim, &k_min, &k_max, &angle, &first, &count, out, status);
            }));
    }
}

// The calls that read a shared index (the rows, and the seal of a shared
// build) report a failed request by their status, on the scan's and the
// tree's clouds, and write nothing else; the index itself takes no scratch.
TEST(EstimKRmlIndexScratch, FailedAllocationGivesItsStatus) {
    for (const std::int32_t n : {6, 3000}) {
        SCOPED_TRACE(n);
        const std::vector<double> points = spread_points(n);
        const std::int32_t dim = 2, k_min = 1, k_max = 3, first = n / 3, count = n / 2;
        const double weights = -1.0, angle = 0.0;
        const std::vector<double> index = quorvex::test::build_index(points, n, dim, k_max);
        const std::int32_t caller_order = 0;
        const double length = static_cast<double>(index.size());
        expect_each_failure_writes_nothing<std::int32_t>(
            static_cast<std::size_t>(count) * k_max, 3, reporting([&](std::int32_t *out, std::int32_t *status) {
                estimK_RML_index_rows(points.data(), &weights, &n, &dim, &k_min, &k_max, &angle, index.data(), &length,
                                      &first, &count, &caller_order, out, status);
            }));
        std::vector<double> unsealed = index;
        unsealed[14] = unsealed[15] = -7.0;
        const std::vector<double> before = unsealed;
        std::int32_t status = -1;
        EXPECT_EQ(
            quorvex::test::with_grants(
                0, [&] { estimK_RML_index_seal(points.data(), &n, &dim, &k_max, unsealed.data(), &length, &status); }),
            1);
        EXPECT_EQ(status, QUORVEX_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(unsealed, before);
    }
}

// The k-d tree's scratch, forced on a small cloud and chosen by the call on a
// larger one: every failed request leaves the output and its guards alone.
TEST(EstimKRmlScratch, FailedAllocationOnTheTreePathWritesNothing) {
    using quorvex::cluster::CandidateMethod;
    struct Case {
        std::int32_t n;
        CandidateMethod method;
    };
    for (const Case k : {Case{7, CandidateMethod::tree}, Case{3000, CandidateMethod::automatic}}) {
        const std::vector<double> points = spread_points(k.n);
        const std::int32_t dim = 2, k_min = 2, k_max = 4;
        ASSERT_TRUE(k.method == CandidateMethod::tree || quorvex::cluster::tree_pays(k.n, dim, k_max));
        const double weights = -1.0;
        expect_each_failure_writes_nothing<std::int32_t>(
            static_cast<std::size_t>(k.n) * k_max, 5, [&](Guarded<std::int32_t> &out) {
                quorvex::run_at_edge([&] {
                    quorvex::cluster::estimate_neighbours(points.data(), &weights, k.n, dim, k_min, k_max, 0.0,
                                                          out.data(), k.method);
                });
            });
    }
}

// The clustering takes scratch at the start and for each score group it
// meets, in the setup and in the merges; every failed request leaves the
// counts as they were, on the symmetric path with and without markers and
// on the exact one, and where the groups of the distances' inverses leave
// the groups of the merged clusters' means to open during the merges; the
// exports with a status report it, the condensed one from the symmetric
// matrices' pairs. Scores over more than 255 binades need the index's wider
// codes, from the start or once merges open the binades between.
TEST(RandHclustScratch, FailedAllocationAddsNothing) {
    const std::int32_t n = 40, seed = 7;
    const double missing = 9.0;
    struct Case {
        const char *name;
        bool markers, symmetric, two_distances;
        int wide = 0;  // 1: over 300 binades; 2: every second one of 500
    };
    for (const Case c :
         {Case{"symmetric", false, true, false}, Case{"symmetric, markers", true, true, false},
          Case{"not symmetric", false, false, false}, Case{"distances 1 and 3, symmetric", false, true, true},
          Case{"distances 1 and 3, not symmetric", false, false, true},
          Case{"300 binades, symmetric", false, true, false, 1},
          Case{"every second of 500 binades, symmetric", false, true, false, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> d(static_cast<std::size_t>(n) * n, 0.0);
        for (std::int32_t a = 0; a < n; ++a)
            for (std::int32_t b = a + 1; b < n; ++b) {
                // Distances spread over many binades, so that groups open as
                // the clusters merge; or 1 and 3, whose mean 2 opens a group
                // between theirs in the row of the first merge, (0, 1) most
                // likely.
                const int binade = c.wide == 1   ? (a * 37 + b * 11) % 300 - 150
                                   : c.wide == 2 ? 2 * ((a * 37 + b * 11) % 250) - 250
                                                 : (a + b) % 23;
                const double t = c.two_distances
                                     ? (a == 0 && b == 1          ? 0.9
                                        : (a * 7 + b * 3) % 5 < 2 ? 3.0
                                                                  : 1.0)
                                     : std::ldexp(1.0 + static_cast<double>((a * 31 + b * 17) % 97) / 97.0, binade);
                const std::size_t upper = static_cast<std::size_t>(a) * n + b;
                const std::size_t lower = static_cast<std::size_t>(b) * n + a;
                d[upper] = d[lower] = c.markers && (a * 7 + b) % 10 == 0 ? missing : t;
                // Not symmetric: one cell, or all of them with other values.
                if (!c.symmetric) d[lower] = c.two_distances ? (a == 0 && b == 2 ? 2 * t : t) : t * 1.5;
            }
        std::vector<double> condensed;
        for (std::int32_t a = 0; a < n; ++a)
            for (std::int32_t b = a + 1; b < n; ++b) condensed.push_back(d[static_cast<std::size_t>(a) * n + b]);
        for (const bool one_fails : {false, true}) {
            SCOPED_TRACE(one_fails ? "one request fails" : "requests fail from one on");
            const auto check = [&](const auto &call) {
                expect_each_failure_writes_nothing<std::int32_t>(n, 11, call, one_fails);
            };
            check([&](Guarded<std::int32_t> &out) { rand_hclust_seeded(d.data(), &n, &missing, out.data(), &seed); });
            check(reporting([&](std::int32_t *out, std::int32_t *status) {
                rand_hclust_seeded_status(d.data(), &n, &missing, out, &seed, status);
            }));
            // The condensed form holds the upper triangle only.
            if (!c.symmetric) continue;
            check(reporting([&](std::int32_t *out, std::int32_t *status) {
                rand_hclust_condensed(condensed.data(), &n, &missing, out, &seed, status);
            }));
        }
    }
}

}  // namespace
