// Checks shared by the small and the large comparisons of the k-d tree with
// the full scan and the plain procedure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/nearest_candidates.h"
#include "cluster/neighbours_clouds.h"
#include "cluster/neighbours_oracle.h"
#include "support/seeded.h"

namespace quorvex::test {

using cluster::CandidateMethod;
using cluster::CandidateSearch;
using cluster::NearestCandidates;
using Rows = std::vector<std::int32_t>;

inline Cloud random_cloud(Rng &rng, Shape shape, std::int32_t n) {
    Cloud c;
    c.n = n;
    c.dim = uniform_int(rng, 1, 12);
    if (shape == Shape::line && uniform_int(rng, 0, 1)) c.dim = 1;
    c.points = make_cloud(rng, shape, c.n, c.dim);
    return c;
}

inline Rows oracle_rows(const Cloud &c, std::int32_t k_min, std::int32_t k_max, double angle) {
    Rows out(static_cast<std::size_t>(c.n) * k_max, -7);
    quorvex::oracle::estimK_RML(c.points.data(), c.weights.data(), &c.n, &c.dim, &k_min, &k_max, &angle, out.data());
    return out;
}

// Every count from 1 to n - 1: the same candidates with bit-identical
// distances, row by row, and each candidate's coordinates where the search
// says they are.
inline void expect_same_candidates(const Cloud &c) {
    for (std::int64_t count = 1; count < c.n; ++count) {
        SCOPED_TRACE("count " + std::to_string(count));
        NearestCandidates scan(c.points.data(), c.n, c.dim, count);
        CandidateSearch tree(c.points.data(), c.n, c.dim, count, CandidateMethod::tree);
        ASSERT_TRUE(scan.ok() && tree.ok());
        ASSERT_TRUE(tree.uses_tree());
        std::vector<std::int32_t> a(count), b(count);
        std::vector<double> da(count), db(count);
        std::vector<const double *> wa(count), wb(count);
        for (std::int64_t i = 0; i < c.n; ++i) {
            scan.find(i, a.data(), da.data(), wa.data());
            tree.find(i, b.data(), db.data(), wb.data());
            ASSERT_EQ(a, b) << "row " << i;
            ASSERT_EQ(0, std::memcmp(da.data(), db.data(), count * sizeof(double))) << "row " << i;
            for (std::int64_t l = 0; l < count; ++l) {
                const double *x = c.points.data() + std::int64_t{b[l]} * c.dim;
                ASSERT_EQ(0, std::memcmp(wa[l], x, c.dim * sizeof(double))) << "row " << i;
                ASSERT_EQ(0, std::memcmp(wb[l], x, c.dim * sizeof(double))) << "row " << i;
            }
        }
    }
}

// The rows through the tree equal the scan's and, inside the limits, the
// plain procedure's, for each kMin of the list.
inline void expect_same_selection(const Cloud &c, Shape shape, std::int32_t k_max,
                                  const std::vector<std::int32_t> &k_mins, double angle, bool with_oracle) {
    for (const std::int32_t k_min : k_mins) {
        SCOPED_TRACE("kMin " + std::to_string(k_min) + " kMax " + std::to_string(k_max) + " angle " +
                     std::to_string(angle));
        const Rows tree = select_with(c, k_min, k_max, angle, CandidateMethod::tree);
        ASSERT_EQ(tree, select_with(c, k_min, k_max, angle, CandidateMethod::scan));
        if (with_oracle && within_limits(shape)) {
            ASSERT_EQ(tree, oracle_rows(c, k_min, k_max, angle));
        }
    }
}

}  // namespace quorvex::test
