// partitionner on ranges with ties and NaNs: the split stays inside the range
// (lo <= p < hi, p = lo for one element), nothing outside lo..hi moves, the
// pairs are only exchanged, and without NaN the two sides are ordered.
#include "fuzz_sort.h"

#include "quorvex.h"

using namespace quorvex::fuzz;

// Runs the partition in place on guarded copies of a drawn case, then judges the result twice. The
// first checks are properties that need no reference partition: guards, split position, untouched
// outside, kept pairs and ordered sides. The last ones demand the oracle's exact split and layout.
// The drawn case itself is never handed to the routine, so it serves as the picture from before
// the call throughout.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    SortCase c(in);
    const auto last = static_cast<std::int32_t>(c.length - 1);
    const std::int32_t lo = in.ConsumeIntegralInRange<std::int32_t>(0, last);
    // Drawn from lo upwards, so the range is never reversed; a case has at least one element,
    // which keeps last at 0 or more.
    const std::int32_t hi = in.ConsumeIntegralInRange<std::int32_t>(lo, last);

    auto keys = Guarded<double>::unwritten(c.length);
    auto companions = Guarded<std::int32_t>::unwritten(c.length);
    for (std::size_t i = 0; i < c.length; ++i) {
        keys.set(i, c.keys[i]);
        companions.set(i, c.companions[i]);
    }
    // Taken from the drawn case because the call may move the key at lo.
    const double pivot = c.keys[static_cast<std::size_t>(lo)];
    const auto ulo = static_cast<std::size_t>(lo), uhi = static_cast<std::size_t>(hi);
    const auto pairs = pairs_of(c.keys.data(), c.companions.data(), ulo, uhi);

    const std::int32_t p = partitionner(keys.data(), companions.data(), lo, hi);
    require(keys.guards_intact() && companions.guards_intact(), "partitionner wrote outside the vectors");
    // With lo = 2 and hi = 5 the split may be 2, 3 or 4; p = 5 would leave the right side empty.
    require(lo == hi ? p == lo : (p >= lo && p < hi), "split position outside the range");
    for (std::size_t i = 0; i < c.length; ++i)
        if (i < ulo || i > uhi)
            require(same_real(keys.get(i), c.keys[i]) && companions.get(i) == c.companions[i],
                    "partitionner moved an element outside lo..hi");
    std::vector<double> k(c.length);
    std::vector<std::int32_t> m(c.length);
    bool nan = false;
    for (std::size_t i = 0; i < c.length; ++i) {
        k[i] = keys.get(i);
        m[i] = companions.get(i);
        // Only a NaN differs from itself, and one outside lo..hi does not affect the ordering
        // check.
        if (i >= ulo && i <= uhi && k[i] != k[i]) nan = true;
    }
    require(pairs_of(k.data(), m.data(), ulo, uhi) == pairs, "partitionner lost a key/companion pair");
    // Keys equal to the pivot may land on either side, so both comparisons admit equality.
    if (!nan)
        for (std::size_t i = ulo; i <= uhi; ++i)
            require(i <= static_cast<std::size_t>(p) ? k[i] <= pivot : k[i] >= pivot, "sides not ordered");
    std::vector<double> ok = c.keys;
    std::vector<std::int32_t> om = c.companions;
    require(quorvex::oracle::partitionner(ok.data(), om.data(), lo, hi) == p, "split differs from the oracle's");
    // Comparing bytes tells 0.0 from -0.0 and one NaN payload from another, which is stricter than
    // same_real.
    require(std::memcmp(ok.data(), k.data(), k.size() * sizeof(double)) == 0 && om == m,
            "partitionner differs from its oracle");
    return 0;
}
