// Seeded random inputs for differential tests. Every randomised case runs
// under a trace that prints its seed, so a failure can be replayed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace quorvex::test {

using Rng = std::mt19937_64;

inline std::string seed_note(std::uint64_t seed) { return "seed " + std::to_string(seed); }

// Runs body(rng, seed) for `cases` seeds starting at `first`.
template <class F>
void for_seeds(std::uint64_t first, int cases, F &&body) {
    for (int c = 0; c < cases; ++c) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(c);
        SCOPED_TRACE(seed_note(seed));
        Rng rng(seed);
        body(rng, seed);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

inline int uniform_int(Rng &rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
inline double uniform_real(Rng &rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

}  // namespace quorvex::test
