// The component routines against plain transcriptions of their procedures,
// on many seeded random matrices.
#include "quorvex.h"
#include "random_graphs.h"
#include "support/host_vectors.h"
#include "support/seeded.h"
#include "weak_connex_assym_oracle.h"
#include "weak_connex_sym_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace quorvex::test;
using Labels = std::vector<std::int32_t>;

// Runs the component routines on seeded and hand-shaped matrices and compares their labels with
// two oracles, one for the sweep and one for propagation. Each matrix goes through both direct
// calls and both getConnex modes, which must agree with the oracle of their own method. The input
// is snapshotted before the calls, and guards around each label buffer reveal writes outside it. A
// separate test checks a single expand step in the same way.
void expect_matches_oracles(const std::vector<double> &m, std::int32_t n) {
    SCOPED_TRACE("n=" + std::to_string(n));
    const Snapshot<double> input(m);
    const std::size_t size = static_cast<std::size_t>(n);
    Guarded<std::int32_t> sym(size, -1), assym(size, -1), host_sym(size, -1), host_assym(size, -1);
    weakConnexSym(m.data(), n, sym.data());
    weakConnexAssym(m.data(), n, assym.data());
    const std::int32_t one = 1, zero = 0;
    getConnex(m.data(), &n, &one, host_sym.data());
    getConnex(m.data(), &n, &zero, host_assym.data());
    EXPECT_TRUE(input.unchanged());
    for (auto *g : {&sym, &assym, &host_sym, &host_assym}) EXPECT_TRUE(g->guards_intact());
    // An empty matrix has no labels to compare, so this case checks only that the buffers stay
    // empty and the guards hold, and never calls the oracles.
    if (n == 0) {
        for (auto *g : {&sym, &assym, &host_sym, &host_assym}) EXPECT_TRUE(g->payload_equals({}));
        return;
    }
    // The two methods may disagree on asymmetric matrices, so neither oracle can stand in for the
    // other.
    const Labels sweep = quorvex::oracle::weak_connex_sym(m, n);
    const Labels propagation = quorvex::oracle::weak_connex_assym(m, n);
    EXPECT_EQ(sym.values(), sweep);
    EXPECT_EQ(host_sym.values(), sweep);
    EXPECT_EQ(assym.values(), propagation);
    EXPECT_EQ(host_assym.values(), propagation);
}

TEST(ComponentsDifferential, RandomMatrices) {
    for_seeds(1000, 1500, [](Rng &rng, std::uint64_t) {
        // Sizes run from 0 to 300, with half of the draws taken from 0 to 12, so the n == 0 branch
        // is reachable here too.
        const std::int32_t n = random_size(rng);
        expect_matches_oracles(random_matrix(rng, n, Entries::Components), n);
    });
}

TEST(ComponentsDifferential, LargerMatrices) {
    for_seeds(6000, 8, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 400, 900);
        expect_matches_oracles(random_matrix(rng, n, Entries::Components), n);
    });
}

TEST(ComponentsDifferential, EverySmallSize) {
    for_seeds(5000, 120, [](Rng &rng, std::uint64_t seed) {
        // The remainder keeps n between 0 and 39 and ties each size to its seed instead of to a
        // random draw.
        const std::int32_t n = static_cast<std::int32_t>(seed % 40);
        expect_matches_oracles(random_matrix(rng, n, Entries::Components), n);
    });
}

TEST(ComponentsDifferential, ReversedPaths) {
    for (std::int32_t n : {0, 1, 2, 3, 4, 17, 64, 255, 300}) expect_matches_oracles(reversed_path(n), n);
}

TEST(ComponentsDifferential, ReversedPathWithOneDirectionRemoved) {
    // Only the entries (a, b) with a > b, or only those with a < b, survive:
    // propagation then depends on which way each edge points.
    for (bool keep_lower : {false, true}) {
        for (std::int32_t n : {2, 5, 31, 200}) {
            std::vector<double> m = reversed_path(n);
            const std::size_t size = static_cast<std::size_t>(n);
            // For n = 5 the path is 0-4, 4-3, 3-2, 2-1. With keep_lower set, (4,0), (4,3), (3,2)
            // and (2,1) survive; otherwise their mirror images do. The diagonal is already zero.
            for (std::size_t a = 0; a < size; ++a)
                for (std::size_t b = 0; b < size; ++b)
                    if ((a > b) != keep_lower) m[a * size + b] = 0.0;
            expect_matches_oracles(m, n);
        }
    }
}

TEST(ComponentsDifferential, ExpandIsOneStep) {
    for_seeds(9000, 400, [](Rng &rng, std::uint64_t) {
        const std::int32_t n = uniform_int(rng, 1, 60);
        const std::vector<double> m = random_matrix(rng, n, Entries::Components);
        Labels labels(static_cast<std::size_t>(n));
        // Labels may be negative, repeated or larger than n, so expand is tested on arbitrary
        // values and not just on those a labelling would produce.
        for (auto &l : labels) l = uniform_int(rng, -3, 2 * n);
        const std::int32_t node = uniform_int(rng, 0, n - 1);
        const Snapshot<double> input(m);
        Guarded<std::int32_t> out(static_cast<std::size_t>(n > 0 ? n : 0));
        // Both expand versions update labels in place, so the starting labels have to be copied
        // before the oracle changes them.
        for (std::size_t i = 0; i < labels.size(); ++i) out.set(i, labels[i]);
        expand(m.data(), n, out.data(), node);
        quorvex::oracle::expand(m, n, labels, node);
        EXPECT_EQ(out.values(), labels);
        EXPECT_TRUE(out.guards_intact());
        EXPECT_TRUE(input.unchanged());
    });
}

}  // namespace
