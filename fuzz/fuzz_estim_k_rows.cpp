// estimK_RML_rows on clouds with repeated points and non-finite coordinates,
// both kinds of weights argument, and counts, angles and ranges right and
// wrong: the status of the first failing check with the output untouched,
// or exactly the rows of estimK_RML's whole table.
#include "fuzz_cloud.h"

#include "quorvex.h"

#include <algorithm>
#include <cmath>

using namespace quorvex::fuzz;

namespace {

// Builds the status the export must return. The checks run in order of precedence and the first
// failure wins, so their order is part of what is tested: n = -1 with dim = 0 must give the
// negative-n status, not the dimension one.
std::int32_t expected_status(const Exact<double> &points, std::int32_t n, std::int32_t dim, std::int32_t kMin,
                             std::int32_t kMax, double angle, std::int32_t first, std::int32_t count) {
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    if (dim < 1) return QUORVEX_STATUS_DIMENSION;
    // With n = 5, kMax may reach 4; with n of 0 or 1, only kMin = kMax = 0 passes.
    if (kMin < 0 || kMax < kMin || kMax > std::max(n - 1, 0)) return QUORVEX_STATUS_NEIGHBOUR_COUNTS;
    // Only NaN differs from itself, so an infinite angle is accepted.
    if (angle != angle) return QUORVEX_STATUS_ANGLE;
    // The sum is widened to 64 bits so that it cannot overflow. An empty range at the end, first =
    // n with count = 0, passes.
    if (first < 0 || count < 0 || std::int64_t{first} + count > n) return QUORVEX_STATUS_ROW_RANGE;
    for (std::size_t c = 0; c < points.size(); ++c)
        if (!std::isfinite(points[c])) return QUORVEX_STATUS_POINT_NOT_FINITE;
    return QUORVEX_STATUS_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-1, kMaxPoints);
    const std::int32_t dim = in.ConsumeIntegralInRange<std::int32_t>(0, 4);
    // The bounds go past the accepted ones on both sides: n = 5 draws kMax from -1 to 6.
    const std::int32_t kMax = in.ConsumeIntegralInRange<std::int32_t>(-1, std::max(n, 0) + 1);
    const std::int32_t kMin = in.ConsumeIntegralInRange<std::int32_t>(-1, std::max(kMax, 0) + 1);
    const double angle = in.ConsumeBool() ? in.ConsumeFloatingPointInRange<double>(-1.5, 1.5) : pick_real(in);
    const std::int32_t first = in.ConsumeIntegralInRange<std::int32_t>(-1, std::max(n, 0) + 1);
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(-1, std::max(n, 0) + 1);
    const bool finite = in.ConsumeIntegralInRange<int>(0, 3) != 0;
    const bool matrix = in.ConsumeBool();
    // Negative draws become 0 before they serve as sizes; converted directly, -1 would turn into a
    // huge unsigned count.
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t dd = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    const std::size_t kk = kMax > 0 ? static_cast<std::size_t>(kMax) : 0;
    const std::size_t rows = count > 0 ? static_cast<std::size_t>(count) : 0;

    const Exact<double> points = fuzzed_points(in, nn, dd, finite);
    const Exact<double> weights = fuzzed_weights(in, nn, matrix);
    // Bytes are compared instead of values because a NaN coordinate would never equal itself.
    const auto points_before = points.bytes(), weights_before = weights.bytes();
    const std::int32_t expected = expected_status(points, n, dim, kMin, kMax, angle, first, count);

    auto out = Guarded<std::int32_t>::unwritten(rows * kk);
    std::int32_t status = -99;
    estimK_RML_rows(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angle, &first, &count, out.data(), &status);
    require(points.bytes() == points_before && weights.bytes() == weights_before, "estimK_RML_rows changed an input");
    require(out.guards_intact(), "estimK_RML_rows wrote outside neighbours");
    require(status == expected, "estimK_RML_rows gave another status");
    // An accepted call may still have nothing to write, when count or kMax is 0.
    if (status != QUORVEX_STATUS_OK || rows * kk == 0) {
        require(out.untouched(), "estimK_RML_rows wrote neighbours it should not have");
        return 0;
    }
    // Each row takes kMax entries, so with first = 2 and kMax = 3 entry 0 of the output is
    // compared with entry 6 here.
    auto whole = Guarded<std::int32_t>::unwritten(nn * kk);
    estimK_RML(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angle, whole.data());
    for (std::size_t i = 0; i < rows * kk; ++i)
        require(out.get(i) == whole.get(static_cast<std::size_t>(first) * kk + i),
                "estimK_RML_rows differs from the rows of estimK_RML");
    return 0;
}
