// getOptAssign on labelings with labels outside 1..k, k <= 0 and every kind
// of maximise flag. The matching is the one the solver's transcription picks
// on the contingency table, and for small k it is checked against every
// permutation: it must reach the best (or worst) total agreement. The status
// form must give the same matching. The large twin takes up to 200 labels
// over up to 20000 items.
#include "fuzz_support.h"

#include "quorvex.h"

#include "assign/hungarian_oracle.h"

#include <algorithm>
#include <numeric>

using namespace quorvex::fuzz;

namespace {

// One outcome in eight takes an arbitrary integer, so labels outside 1..k occur; the others stay
// within 1..k. For k <= 0 the upper bound is raised to 1 to keep the range valid.
std::int32_t pick_label(FuzzedDataProvider &in, std::int32_t k) {
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return pick_int(in);
    return in.ConsumeIntegralInRange<std::int32_t>(1, std::max(k, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t k = in.ConsumeIntegralInRange<std::int32_t>(-2, sized(9, 200));
    const std::int32_t len = in.ConsumeIntegralInRange<std::int32_t>(0, sized(48, 20000));
    const std::int32_t maximise = in.ConsumeBool() ? pick_int(in) : in.ConsumeIntegralInRange<std::int32_t>(0, 1);
    const std::size_t kk = k > 0 ? static_cast<std::size_t>(k) : 0, ll = static_cast<std::size_t>(len);

    Bulk bulk(in);
    Exact<std::int32_t> a(ll), b(ll);
    for (std::size_t p = 0; p < ll; ++p) {
        a[p] = pick_label(*bulk, k);
        // Half the choices derive b from a by a cyclic shift, which gives the labelings a strong
        // agreement off the diagonal. The second remainder handles negative labels: k = 5 and a =
        // -7 give -2, then 3, then label 4. Testing k > 0 first avoids a remainder by zero.
        b[p] = (*bulk).ConsumeBool() && k > 0 ? (a[p] % k + k) % k + 1 : pick_label(*bulk, k);
    }
    const auto a_before = a.bytes(), b_before = b.bytes();

    auto match = Guarded<std::int32_t>::unwritten(kk);
    getOptAssign(a.data(), b.data(), &k, &len, &maximise, match.data());
    require(a.bytes() == a_before && b.bytes() == b_before, "getOptAssign changed a labeling");
    require(match.guards_intact(), "getOptAssign wrote outside match");
    auto checked = Guarded<std::int32_t>::unwritten(kk);
    std::int32_t status = -99;
    getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, checked.data(), &status);
    require(checked.guards_intact(), "getOptAssignStatus wrote outside match");
    // k = 0 is a valid empty problem; only a negative k is refused.
    require(status == (k < 0 ? QUORVEX_STATUS_NEGATIVE_N : QUORVEX_STATUS_OK),
            "getOptAssignStatus gave another status");
    require(checked.bytes() == match.bytes(), "getOptAssignStatus differs from getOptAssign");
    check_refused_scratch(in, checked, status, [&](Guarded<std::int32_t> &out) {
        std::int32_t s = -99;
        getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, out.data(), &s);
        return s;
    });
    if (kk == 0) {
        require(match.untouched(), "getOptAssign wrote match for k <= 0");
        return 0;
    }
    std::vector<int> seen(kk, 0);
    for (std::size_t i = 0; i < kk; ++i) {
        const std::int32_t j = match.get(i);
        require(j >= 0 && j < k, "match outside 0..k-1");
        // The increment yields the earlier count, so a second use of j fails. With k entries in
        // range and no repeats, match is a full permutation.
        require(seen[static_cast<std::size_t>(j)]++ == 0, "match is not one-to-one");
    }

    // Cell (i, j) counts the items labelled i + 1 in a and j + 1 in b. An item with either label
    // outside 1..k is dropped; with k = 3, labels 2 and 3 add to entry 5.
    std::vector<std::int32_t> table(kk * kk, 0);
    for (std::size_t p = 0; p < ll; ++p)
        if (a[p] >= 1 && a[p] <= k && b[p] >= 1 && b[p] <= k)
            ++table[static_cast<std::size_t>(a[p] - 1) * kk + static_cast<std::size_t>(b[p] - 1)];
    // Any non-zero flag means maximise, so it is reduced to 1 for the oracle.
    const auto solved = quorvex::oracle::hungarian(table.data(), k, k, maximise != 0 ? 1 : 0);
    require(solved.defined && solved.checked, "counts up to len cannot leave the 32-bit method's range");
    // Ties can leave several optimal matchings, so this is stricter than the total compared below.
    for (std::size_t i = 0; i < kk; ++i) require(match.get(i) == solved.chosen[i], "match differs from the oracle's");
    // Trying every permutation takes 5040 steps at k = 7 and 40320 at k = 8.
    if (kk > 7) return 0;

    auto agreement = [&](const std::vector<std::size_t> &m) {
        std::int64_t t = 0;
        for (std::size_t i = 0; i < kk; ++i) t += table[i * kk + m[i]];
        return t;
    };
    std::vector<std::size_t> got(kk), perm(kk);
    for (std::size_t i = 0; i < kk; ++i) got[i] = static_cast<std::size_t>(match.get(i));
    // The search must start from ascending order, since next_permutation stops after the last
    // arrangement and would skip those before its start.
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    std::int64_t best = agreement(perm);
    do {
        const std::int64_t t = agreement(perm);
        best = maximise != 0 ? std::max(best, t) : std::min(best, t);
    } while (std::next_permutation(perm.begin(), perm.end()));
    require(agreement(got) == best, "matching not optimal");
    return 0;
}
