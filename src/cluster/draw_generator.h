// The pseudo-random draws of the randomised clustering.
#pragma once

#include <cstdint>
#include <ctime>

namespace quorvex::cluster {

// A generator of the library's own, one per call, instead of the process-wide
// rand(): the host's generator is left alone, concurrent calls on disjoint
// vectors do not disturb each other, and the acceptance test's divisor
// 32767.0 needs draws in exactly 0..32767, which the platform's rand() does
// not give. A splitmix64 stream; each draw keeps the top 15 bits.
class DrawGenerator {
public:
    explicit DrawGenerator(std::uint32_t seed) : state_(seed) {}

    // Uniform in 0..32767.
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

// Candidate number in 0..count-1 (1 <= count <= 2^30). Up to 32768
// candidates it is one draw x taken mod count, as it always was. Beyond, one
// 15-bit draw cannot reach the later candidates (a pair there could never
// merge, and a draw whose only acceptable candidates lie there never ended),
// so two draws make a 30-bit number hi * 32768 + lo, drawn again while it falls
// in the incomplete last round of `count`, which keeps every candidate equally
// likely.
//
// Made once per pass and used for every try of it: the rejection limit is
// fixed for the pass, and 32-bit remainders are cheaper than 64-bit ones
// (every value involved stays below 2^30).
class CandidateDraw {
public:
    explicit CandidateDraw(std::int64_t count)
        : count_(static_cast<std::uint32_t>(count)), limit_(kSpan - kSpan % count_) {}

    std::int64_t operator()(DrawGenerator &gen) const {
        if (count_ <= 32768) return static_cast<std::uint32_t>(gen.next()) % count_;
        for (;;) {
            const auto hi = static_cast<std::uint32_t>(gen.next());
            const auto lo = static_cast<std::uint32_t>(gen.next());
            const std::uint32_t x = hi * 32768u + lo;
            if (x < limit_) return x % count_;
        }
    }

private:
    static constexpr std::uint32_t kSpan = std::uint32_t{1} << 30;
    std::uint32_t count_;
    std::uint32_t limit_;
};

inline std::int64_t draw_candidate(DrawGenerator &gen, std::int64_t count) { return CandidateDraw(count)(gen); }

}  // namespace quorvex::cluster
