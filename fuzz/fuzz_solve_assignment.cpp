// solveAssignment on random small shapes whose cells may be NaN, either
// infinity, huge or tiny: the status must be the one the input calls for, an
// optimal result must reach the exhaustive search's total (exactly on
// whole-number costs, within the header's bound otherwise), and a call that
// fails writes nothing but its status. Built with QUORVEX_FUZZ_LARGE, shapes
// go up to 200 x 200, checked for a valid assignment whose total the int32
// solver reaches where the costs are small whole numbers.
#include "fuzz_support.h"

#include "quorvex.h"

#include "assign/real_assignment_oracle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace quorvex::fuzz;

namespace {

// The small bound of 7 keeps each shape within the limits of the exhaustive check (longer side 9,
// shorter side 7), so the small target compares every non-empty valid problem with it.
constexpr std::int32_t kMaxSide = sized(7, 200);
constexpr double kInf = std::numeric_limits<double>::infinity();

// What the input calls for. When valid is false the other two fields carry no meaning.
struct Expected {
    bool valid;
    bool whole;        // every allowed cell a whole number below 2^40
    double magnitude;  // the largest |allowed cell|
};

// The forbidden marker depends on the direction: +infinity when minimizing, -infinity when
// maximizing. The opposite infinity, like a NaN, makes the whole input invalid.
Expected expect(const Exact<double> &c, bool maximize) {
    const double forbidden = maximize ? -kInf : kInf;
    double low = kInf, high = -kInf;
    Expected e{true, true, 0.0};
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double x = c[i];
        if (x == forbidden) continue;
        if (std::isnan(x) || std::isinf(x)) return {false, false, 0.0};
        low = std::min(low, x);
        high = std::max(high, x);
        // Totals of at most 7 such cells stay below 2^43, so doubles hold them exactly and the
        // optimum can be compared with ==.
        e.whole = e.whole && x == std::trunc(x) && std::fabs(x) < 1099511627776.0;
        e.magnitude = std::max(e.magnitude, std::fabs(x));
    }
    // With no allowed cell, low stays above high and the input counts as valid. Otherwise the
    // spread must be finite: 1.7e308 beside -1.7e308 overflows and is invalid.
    if (low <= high && !std::isfinite(high - low)) return {false, false, 0.0};
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    std::int32_t rows = in.ConsumeIntegralInRange<std::int32_t>(-1, kMaxSide);
    std::int32_t cols = in.ConsumeIntegralInRange<std::int32_t>(0, kMaxSide);
    // Only rows can be drawn as -1, so the swap is what lets cols be negative; the two are never
    // negative together.
    if (in.ConsumeBool()) std::swap(rows, cols);
    // Any nonzero value means maximize, so half the inputs try values beyond 0 and 1.
    const std::int32_t maximize = in.ConsumeBool() ? pick_int(in) : in.ConsumeIntegralInRange<std::int32_t>(0, 1);
    const bool maximizing = maximize != 0;
    const int flavour = in.ConsumeIntegralInRange<int>(0, 2);  // 0: any reals, 1: small integers, 2: with forbidden
    const std::size_t r = rows > 0 ? static_cast<std::size_t>(rows) : 0,
                      c = cols > 0 ? static_cast<std::size_t>(cols) : 0;
    Exact<double> costs(r * c);
    for (std::size_t e = 0; e < costs.size(); ++e) {
        if (flavour == 0) {
            costs[e] = pick_real(in);
        } else {
            // Under flavour 2 about one cell in four is forbidden.
            const bool off = flavour == 2 && in.ConsumeIntegralInRange<int>(0, 3) == 0;
            costs[e] = off ? (maximizing ? -kInf : kInf) : static_cast<double>(in.ConsumeIntegralInRange<int>(-9, 9));
        }
    }
    // Bytes are compared, not values, because a NaN cell would never equal itself.
    const auto before = costs.bytes();

    // Results are 0 or a column from 1 up, so -7 left in a cell shows it was not written.
    Guarded<std::int32_t> out(r, -7);
    std::int32_t status = -7;
    solveAssignment(costs.data(), &rows, &cols, &maximize, out.data(), &status);
    require(costs.bytes() == before, "costs changed");
    require(out.guards_intact(), "write outside rowToCol");
    if (rows < 0 || cols < 0) {
        require(status == QUORVEX_STATUS_NEGATIVE_N, "negative size not reported");
        require(out.values() == std::vector<std::int32_t>(r, -7), "output written on a failure");
        return 0;
    }
    const Expected e = expect(costs, maximizing);
    if (!e.valid) {
        require(status == QUORVEX_STATUS_INVALID_COST, "invalid cost not reported");
        require(out.values() == std::vector<std::int32_t>(r, -7), "output written on a failure");
        return 0;
    }
    if (status != QUORVEX_STATUS_OK) {
        require(out.values() == std::vector<std::int32_t>(r, -7), "output written on a failure");
        // Only duals beyond the doubles fail the check.
        require(status == QUORVEX_STATUS_INFEASIBLE || (status == QUORVEX_STATUS_FAILED_CHECK && e.magnitude > 1e290),
                "unexpected status");
    }
    const std::vector<std::int32_t> chosen = out.values();
    if (status == QUORVEX_STATUS_OK) {
        std::vector<bool> used(c, false);
        std::size_t count = 0;
        for (std::size_t i = 0; i < r; ++i) {
            // Columns count from 1 and 0 marks a row left out: 3 stands for column index 2.
            const std::int32_t j = chosen[i];
            require(j >= 0 && static_cast<std::size_t>(j) <= c, "column out of range");
            if (j == 0) continue;
            require(!used[j - 1], "column chosen twice");
            used[j - 1] = true;
            ++count;
            require(costs[i * c + j - 1] != (maximizing ? -kInf : kInf), "forbidden cell chosen");
        }
        // A 5 x 3 problem must fill 3 rows and leave two at 0.
        require(count == std::min(r, c), "not min(rows, cols) cells chosen");
    }
    if (r * c == 0) return 0;
    const std::vector<double> plain(costs.data(), costs.data() + costs.size());
    if (std::max(r, c) <= 9 && std::min(r, c) <= 7) {
        const auto best = quorvex::test::best_total(plain, r, c, maximizing);
        if (!best) {
            require(status == QUORVEX_STATUS_INFEASIBLE, "infeasible problem not reported");
            return 0;
        }
        require(status != QUORVEX_STATUS_INFEASIBLE, "feasible problem reported infeasible");
        // The only status left here is the failed check, accepted above for huge costs.
        if (status != QUORVEX_STATUS_OK) return 0;
        const long double got = quorvex::test::total_of(plain, c, chosen);
        if (e.whole) {
            require(got == *best, "total not optimal");
        } else {
            const double lines = static_cast<double>(r + c);
            // For 3 x 4 with magnitude 100, lines is 7, tau about 8.7e-12 and slack about 7.0e-11.
            // Epsilon is multiplied in before the magnitude, so costs near the largest double do
            // not overflow.
            const double tau = 8.0 * lines * lines * std::numeric_limits<double>::epsilon() * e.magnitude;
            const long double slack =
                2.0L * std::max(r, c) * tau + static_cast<long double>(e.magnitude) * lines * 1e-15L;
            require(std::fabs(static_cast<double>(got - *best)) <= slack, "total beyond the bound");
        }
    } else if (flavour == 1 && status == QUORVEX_STATUS_OK) {
        // Flavour 1 draws only whole numbers from -9 to 9 and forbids no cell, so the cast loses
        // nothing.
        std::vector<std::int32_t> whole(plain.size());
        for (std::size_t k = 0; k < plain.size(); ++k) whole[k] = static_cast<std::int32_t>(plain[k]);
        std::int64_t got = 0;
        for (std::size_t i = 0; i < r; ++i)
            if (chosen[i] > 0) got += whole[i * c + chosen[i] - 1];
        // Only totals are compared, since ties allow different assignments to be equally good.
        require(got == quorvex::test::int32_total(whole, rows, cols, maximizing),
                "total differs from the int32 solver's");
    }
    return 0;
}
