// Shared pieces of the fuzz targets: value pickers that favour the special
// cases, input vectors sized exactly (so AddressSanitizer sees a read one past
// the end) and output vectors framed by guard bytes (so a stray write is
// seen even where it lands inside the allocation).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "failing_scratch.h"
#include "quorvex.h"
#include "support/host_vectors.h"

namespace quorvex::fuzz {

using quorvex::test::Guarded;

// The large twin of each target (<target>_large, compiled with
// QUORVEX_FUZZ_LARGE=1) raises the target's sizes to where the routines take
// the paths that small inputs never reach; sized() picks a target's bound.
#if defined(QUORVEX_FUZZ_LARGE) && QUORVEX_FUZZ_LARGE
inline constexpr bool kLarge = true;
#else
inline constexpr bool kLarge = false;
#endif
template <class T>
constexpr T sized(T small, T large) {
    return kLarge ? large : small;
}

// Where a target draws its bulk values (matrix entries, labels, costs): the
// fuzzer's own bytes in the normal targets; in the large twins a stream
// expanded from a seed taken from them, since a few kilobytes of input
// cannot spell out a matrix of 40000 entries. The fuzzer still steers the
// sizes and the mix through its bytes, and each seed is one fixed problem.
class Bulk {
public:
    explicit Bulk(FuzzedDataProvider &in) : in_(in) {
        if constexpr (kLarge) {
            std::mt19937_64 rng(in.ConsumeIntegral<std::uint64_t>());
            bytes_.resize(kBytes);
            for (std::size_t i = 0; i < kBytes; i += 8) {
                const std::uint64_t word = rng();
                std::memcpy(bytes_.data() + i, &word, 8);
            }
            expanded_.emplace(bytes_.data(), bytes_.size());
        }
    }
    Bulk(const Bulk &) = delete;
    Bulk &operator=(const Bulk &) = delete;
    FuzzedDataProvider &operator*() { return expanded_ ? *expanded_ : in_; }

private:
    static constexpr std::size_t kBytes = std::size_t{2} << 20;
    FuzzedDataProvider &in_;
    std::vector<std::uint8_t> bytes_;
    std::optional<FuzzedDataProvider> expanded_;
};

// Stops the run with a message; libFuzzer records the input as a crash.
[[noreturn]] inline void fail(const char *what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
inline void require(bool ok, const char *what) {
    if (!ok) fail(what);
}

inline double pick_real(FuzzedDataProvider &in, double marker = 0.0) {
    static constexpr double kSpecial[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        0.0,
        -0.0,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        1e300,
        1e-300,
        9007199254740992.0,  // 2^53
        0.5,
        1.0,
        -1.0,
    };
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
    case 1:
    case 2:  // small integers: repeated values and exact ties
        return static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 9));
    case 3:
        return in.PickValueInArray(kSpecial);
    case 4:
        return marker;
    case 5: {
        std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    default:
        return in.ConsumeFloatingPointInRange<double>(-100.0, 100.0);
    }
}

// A finite real of moderate size, for inputs that the routines require finite.
inline double pick_finite(FuzzedDataProvider &in) {
    if (in.ConsumeBool()) return static_cast<double>(in.ConsumeIntegralInRange<int>(-4, 4));
    return in.ConsumeFloatingPointInRange<double>(-1000.0, 1000.0);
}

inline std::int32_t pick_int(FuzzedDataProvider &in) {
    static constexpr std::int32_t kSpecial[] = {
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::min() + 1,
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::max() - 1,
        -1,
        0,
        1,
    };
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.PickValueInArray(kSpecial);
    case 1:
        return in.ConsumeIntegral<std::int32_t>();
    default:
        return in.ConsumeIntegralInRange<std::int32_t>(-3, 20);
    }
}

// An input vector of exactly `count` elements on the heap (never null, even
// when empty), so that any read outside it is an AddressSanitizer report.
template <class T>
class Exact {
public:
    explicit Exact(std::size_t count) : count_(count), data_(new T[count]()) {}
    Exact(const Exact &) = delete;
    Exact &operator=(const Exact &) = delete;
    Exact(Exact &&) = default;
    T *data() { return data_.get(); }
    const T *data() const { return data_.get(); }
    std::size_t size() const { return count_; }
    T &operator[](std::size_t i) { return data_[i]; }
    const T &operator[](std::size_t i) const { return data_[i]; }
    // Byte image, to check afterwards that the routine left it as it was.
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> b(count_ * sizeof(T));
        if (count_) std::memcpy(b.data(), data_.get(), b.size());
        return b;
    }

private:
    std::size_t count_;
    std::unique_ptr<T[]> data_;
};

// Bit-exact equality of reals, signed zeros told apart; any two NaNs match,
// since their payload is not part of any routine's result.
inline bool same_real(double a, double b) {
    if (a != a && b != b) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The out-of-memory paths: `call(out)`, a status-writing routine filling
// `cells` values into out, made again with only the first few of its
// scratch requests granted (as many as the fuzzer picks; the targets are
// built with failing_scratch.h). Either it needed no more, and gives the
// full call's outputs and status, or it reports
// QUORVEX_STATUS_OUT_OF_MEMORY with out untouched.
template <class T, class Call>
void check_refused_scratch(FuzzedDataProvider &in, const Guarded<T> &full, std::int32_t full_status, Call &&call) {
    const long grants = in.ConsumeIntegralInRange<long>(0, 12);
    auto out = Guarded<T>::unwritten(full.size());
    quorvex::failing::exchange(grants);
    const std::int32_t status = call(out);
    const long made = quorvex::failing::exchange(-1);
    require(out.guards_intact(), "a call short of scratch wrote outside its output");
    if (made <= grants) {
        require(status == full_status && out.bytes() == full.bytes(), "a call granted its scratch changed its answer");
    } else {
        require(status == QUORVEX_STATUS_OUT_OF_MEMORY,
                "a refused scratch request is not QUORVEX_STATUS_OUT_OF_MEMORY");
        require(out.untouched(), "a call short of scratch wrote its output");
    }
}

}  // namespace quorvex::fuzz
