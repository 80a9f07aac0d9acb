// quickSort on ranges with ties and NaNs, and on empty and reversed ranges
// (lo >= hi, which must do nothing, whatever the positions).
#include "fuzz_sort.h"

#include "quorvex.h"

using namespace quorvex::fuzz;

// Sorts guarded copies of a drawn case in place and compares them with the case, which stays as it
// was drawn. An empty or reversed range must leave everything unchanged and ends the run early.
// Otherwise the elements outside the range, the pairs inside it and the ascending order are
// checked, and finally the whole result against the oracle's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    SortCase c(in);
    const auto last = static_cast<std::int32_t>(c.length - 1);
    std::int32_t lo = in.ConsumeIntegralInRange<std::int32_t>(0, last);
    // Drawn independently of lo, so reversed and one-element ranges turn up here too.
    std::int32_t hi = in.ConsumeIntegralInRange<std::int32_t>(0, last);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
        // An empty range named by positions that lie anywhere.
        lo = pick_int(in);
        // Either choice gives lo >= hi, since no int32 lies below the minimum; lo itself may be
        // negative or far past the vectors.
        hi = in.ConsumeBool() ? lo : std::numeric_limits<std::int32_t>::min();
    }

    auto keys = Guarded<double>::unwritten(c.length);
    auto companions = Guarded<std::int32_t>::unwritten(c.length);
    for (std::size_t i = 0; i < c.length; ++i) {
        keys.set(i, c.keys[i]);
        companions.set(i, c.companions[i]);
    }
    quickSort(keys.data(), companions.data(), lo, hi);
    require(keys.guards_intact() && companions.guards_intact(), "quickSort wrote outside the vectors");
    std::vector<double> k(c.length);
    std::vector<std::int32_t> m(c.length);
    for (std::size_t i = 0; i < c.length; ++i) {
        k[i] = keys.get(i);
        m[i] = companions.get(i);
    }
    // This return must come before the casts below, where a negative position would become a huge
    // index.
    if (lo >= hi) {
        for (std::size_t i = 0; i < c.length; ++i)
            require(same_real(k[i], c.keys[i]) && m[i] == c.companions[i], "quickSort changed an empty range");
        return 0;
    }
    const auto ulo = static_cast<std::size_t>(lo), uhi = static_cast<std::size_t>(hi);
    for (std::size_t i = 0; i < c.length; ++i)
        if (i < ulo || i > uhi)
            require(same_real(k[i], c.keys[i]) && m[i] == c.companions[i], "quickSort moved an element outside lo..hi");
    require(pairs_of(k.data(), m.data(), ulo, uhi) == pairs_of(c.keys.data(), c.companions.data(), ulo, uhi),
            "quickSort lost a key/companion pair");
    bool nan = false;
    // A NaN compares false with every key, so a single one inside the range rules out the
    // ascending check.
    for (std::size_t i = ulo; i <= uhi; ++i) nan = nan || k[i] != k[i];
    if (!nan)
        for (std::size_t i = ulo; i < uhi; ++i) require(k[i] <= k[i + 1], "range not ascending");
    std::vector<double> ok = c.keys;
    std::vector<std::int32_t> om = c.companions;
    quorvex::oracle::quickSort(ok.data(), om.data(), lo, hi);
    // Companions start as the original positions, so this also pins the order of equal keys: for
    // keys 1, 1 the companions 0, 1 and 1, 0 are different results.
    require(std::memcmp(ok.data(), k.data(), k.size() * sizeof(double)) == 0 && om == m,
            "quickSort differs from its oracle");
    return 0;
}
