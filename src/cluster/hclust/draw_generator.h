// The pseudo-random draws of the randomised clustering.
#pragma once

#include "bounds.h"

#include <cstdint>
#include <ctime>
#include <limits>

namespace quorvex::cluster {

// The largest draw: draws are 15 bits, 0..32767, the range that the
// acceptance test's divisor kDrawDivisor assumes (the divisor of the
// transcription's threshold (y * best) / 32767.0).
inline constexpr std::int32_t kLargestDraw = 32767;
inline constexpr double kDrawDivisor = 32767.0;

// A generator of the library's own, one per call, instead of the process-wide
// rand(): the host's generator is left alone, concurrent calls on disjoint
// vectors do not disturb each other, and the acceptance test's divisor
// 32767.0 needs draws in exactly 0..32767, which the platform's rand() does
// not give. A splitmix64 stream; each draw keeps the top 15 bits.
class DrawGenerator {
public:
    explicit DrawGenerator(std::uint32_t seed) : state_(seed) {}

    // Uniform in 0..kLargestDraw.
    std::int32_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::int32_t>(z >> 49);
    }

private:
    std::uint64_t state_;
};

// Calendar time in whole seconds, its low 32 bits: two calls in the same
// second on the same input give the same result.
inline std::uint32_t seed_from_clock() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
}

// Uniform in 0..bound-1 (1 <= bound <= 2^60): as few 15-bit draws as make
// a number x of at least `bound` values, redrawn while x falls in the
// incomplete last round of `bound`. Weights summed over many pairs pass 32
// bits.
inline std::uint64_t draw_below(DrawGenerator &gen, std::uint64_t bound) {
    QUORVEX_BOUND(bound >= 1 && bound <= std::uint64_t{1} << 60);
    int draws = 1;
    while (draws < 4 && (bound - 1) >> (15 * draws) != 0) ++draws;
    const std::uint64_t span = std::uint64_t{1} << (15 * draws);
    const std::uint64_t limit = span - span % bound;
    for (;;) {
        std::uint64_t x = 0;
        for (int i = 0; i < draws; ++i) x = (x << 15) | static_cast<std::uint64_t>(gen.next());
        if (x < limit) return x % bound;
    }
}

// The number of draws y in 0..32767 whose threshold (y * best) / 32767.0,
// product first, a score reaches: the weight of the score in a pass whose
// best score is `best` (0 < score <= best). The threshold never falls as y
// grows (each operation rounds monotonically), so the y that pass form a
// prefix 0..w-1, found from the quotient and settled by the exact test.
// With best = +inf, y = 0 gives a NaN threshold that nothing reaches, and
// every other y one that only +inf reaches.
inline std::int32_t acceptance_weight(double score, double best) {
    const auto passes = [&](std::int32_t y) { return score >= (static_cast<double>(y) * best) / kDrawDivisor; };
    if (best == std::numeric_limits<double>::infinity()) return passes(1) ? kLargestDraw : 0;
    const double guess = score / best * kDrawDivisor;
    std::int32_t y = guess >= kDrawDivisor ? kLargestDraw : static_cast<std::int32_t>(guess);
    while (y < kLargestDraw && passes(y + 1)) ++y;
    while (y > 0 && !passes(y)) --y;
    return y + 1;
}

}  // namespace quorvex::cluster
