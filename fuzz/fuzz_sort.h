// Checks shared by the partition and sort targets: a range of keys with their
// companions, drawn with many ties and NaNs, and the key/companion pairs that
// must survive any exchange.
#pragma once

#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cluster/quick_sort_oracle.h"

namespace quorvex::fuzz {

struct SortCase {
    std::size_t length = 0;
    std::vector<double> keys;
    std::vector<std::int32_t> companions;

    explicit SortCase(FuzzedDataProvider &in) {
        length = in.ConsumeIntegralInRange<std::size_t>(1, 40);
        const bool few = in.ConsumeBool();  // few distinct keys: long runs of ties
        for (std::size_t i = 0; i < length; ++i) {
            keys.push_back(few ? static_cast<double>(in.ConsumeIntegralInRange<int>(0, 2)) : pick_real(in));
            companions.push_back(static_cast<std::int32_t>(i));
        }
    }
};

// The (key bits, companion) pairs of positions lo..hi, sorted: any exchange
// keeps this multiset.
inline std::vector<std::pair<std::uint64_t, std::int32_t>> pairs_of(const double *keys, const std::int32_t *companions,
                                                                    std::size_t lo, std::size_t hi) {
    std::vector<std::pair<std::uint64_t, std::int32_t>> out;
    for (std::size_t i = lo; i <= hi; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &keys[i], sizeof bits);
        out.emplace_back(bits, companions[i]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace quorvex::fuzz
