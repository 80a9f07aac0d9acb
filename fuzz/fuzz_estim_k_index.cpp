// The shared neighbour index: built whole or in parts (taken in an order the
// input picks), then read by estimK_RML_index_rows with counts, angles and
// ranges right and wrong, on the buffer as built, with doubles or bits of
// it altered, or altered and sealed again so that its checksums hold. As
// built, the rows equal estimK_RML's; altered, the call gives 18 or 19
// without writing; forged and sealed, any rows at all, but no read or write
// outside the buffer and the output (the sanitizers watch).
#include "fuzz_cloud.h"

#include "quorvex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

using namespace quorvex::fuzz;

namespace {

// The index of the cloud, or an empty buffer when the build refused it.
Exact<double> built(FuzzedDataProvider &in, const Exact<double> &points, std::int32_t n, std::int32_t dim,
                    std::int32_t kMax, std::int32_t *status) {
    double length = -1.0;
    estimK_RML_index_size(&n, &dim, &kMax, &length, status);
    // The length is turned into a size only after an OK status; until then it may still be the
    // -1.0 set above.
    if (*status != QUORVEX_STATUS_OK) return Exact<double>(0);
    Exact<double> index(static_cast<std::size_t>(length));
    // Starts every double at -3.0, so a build that counted on a zeroed buffer would not find one.
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = -3.0;
    std::int32_t parts = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    estimK_RML_index_build(points.data(), &n, &dim, &kMax, &parts, index.data(), &length, status);
    // With 0 parts the index is used as this call leaves it; otherwise the parts and the seal
    // follow. A negative number of parts has to be refused by the build, because parts sizes the
    // vector below.
    if (*status != QUORVEX_STATUS_OK || parts == 0) return index;
    std::vector<std::int32_t> order(static_cast<std::size_t>(parts));
    std::iota(order.begin(), order.end(), 0);
    // Shuffles from the end, swapping each place with itself or an earlier one. Every part number
    // stays in the list exactly once, so each part is built once in whatever order comes out.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[in.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
    for (std::int32_t part : order) {
        estimK_RML_index_part(&n, &dim, &kMax, &parts, &part, index.data(), &length, status);
        require(*status == QUORVEX_STATUS_OK, "estimK_RML_index_part refused a part its build gave");
    }
    // The seal comes after the last part, when the buffer's contents are final.
    estimK_RML_index_seal(points.data(), &n, &dim, &kMax, index.data(), &length, status);
    require(*status == QUORVEX_STATUS_OK, "estimK_RML_index_seal refused a complete build");
    return index;
}

}  // namespace

// Builds an index, perhaps edits it, then reads rows from it with arguments that may differ from
// the build's. What can be demanded of the result narrows with each step: an altered buffer must
// be refused, a resealed one must only keep to its bounds, and an index as built must reproduce
// the direct call's rows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-1, kMaxPoints);
    const std::int32_t dim = in.ConsumeIntegralInRange<std::int32_t>(0, 4);
    const std::int32_t kMax = in.ConsumeIntegralInRange<std::int32_t>(-1, std::max(n, 0));
    const bool finite = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t dd = dim > 0 ? static_cast<std::size_t>(dim) : 0;
    const Exact<double> points = fuzzed_points(in, nn, dd, finite);
    std::int32_t status = -99;
    Exact<double> index = built(in, points, n, dim, kMax, &status);
    if (status != QUORVEX_STATUS_OK) {
        require(status >= QUORVEX_STATUS_NEGATIVE_N && status <= QUORVEX_STATUS_INDEX_CORRUPT,
                "the index build gave an unknown status");
        return 0;
    }

    // The row call's own arguments: mostly the build's.
    const bool same = in.ConsumeIntegralInRange<int>(0, 3) != 0;
    // Drawing from 0..n needs n >= 0, so a negative n has to have been refused by the build above.
    const std::int32_t rn = same ? n : in.ConsumeIntegralInRange<std::int32_t>(0, n);
    const std::int32_t rkMax = same ? kMax : in.ConsumeIntegralInRange<std::int32_t>(0, std::max(rn - 1, 0));
    const std::int32_t kMin = in.ConsumeIntegralInRange<std::int32_t>(0, std::max(rkMax, 0));
    const double angle = in.ConsumeFloatingPointInRange<double>(-1.5, 1.5);
    const std::int32_t first = in.ConsumeIntegralInRange<std::int32_t>(0, rn);
    // Keeps first + count within rn: with rn = 16 and first = 10, count is at most 6.
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(0, rn - first);
    const std::int32_t inIndexOrder = in.ConsumeBool() ? 1 : 0;
    // The matrix is sized for rn, the number of points the row call is told about, not for n.
    const Exact<double> weights = fuzzed_weights(in, static_cast<std::size_t>(rn), in.ConsumeBool());

    // 0: as built; 1: doubles or bits altered; 2: altered, then sealed.
    const int forge = in.ConsumeIntegralInRange<int>(0, 2);
    bool altered = false;
    // Kept so that the edits are judged by their net effect: flipping the same bit twice restores
    // the buffer, which then still counts as unaltered.
    const auto original = index.bytes();
    if (forge > 0 && index.size() > 0) {
        for (int edits = in.ConsumeIntegralInRange<int>(1, 6); edits > 0; --edits) {
            const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, index.size() - 1);
            if (in.ConsumeBool()) {
                index[at] = pick_real(in);
            } else {
                std::uint64_t bits;
                // Copies the double's bits into an integer and back, so that a single bit can be
                // flipped whatever value results, NaN included.
                std::memcpy(&bits, &index[at], sizeof bits);
                bits ^= std::uint64_t{1} << in.ConsumeIntegralInRange<int>(0, 63);
                std::memcpy(&index[at], &bits, sizeof bits);
            }
        }
        altered = index.bytes() != original;
        if (forge == 2) {
            const double length = static_cast<double>(index.size());
            std::int32_t sealed = -99;
            estimK_RML_index_seal(points.data(), &n, &dim, &kMax, index.data(), &length, &sealed);
            // Once sealed again, the buffer may be accepted, so a failing status is no longer
            // demanded. If the seal is refused, the demand stands.
            if (sealed == QUORVEX_STATUS_OK) altered = false;
        }
    }
    // In the index's order the output covers all rn rows though only count are written; otherwise
    // it holds just the count rows asked for. With rn = 16, count = 4 and rkMax = 3 that is 48
    // cells against 12.
    const std::size_t cells = static_cast<std::size_t>(inIndexOrder ? rn : count) * static_cast<std::size_t>(rkMax);
    auto out = Guarded<std::int32_t>::unwritten(cells);
    // Taken after the edits, so the comparison below shows only what the row call itself changed.
    const auto points_before = points.bytes(), index_before = index.bytes();
    const double length = static_cast<double>(index.size());
    status = -99;
    estimK_RML_index_rows(points.data(), weights.data(), &rn, &dim, &kMin, &rkMax, &angle, index.data(), &length,
                          &first, &count, &inIndexOrder, out.data(), &status);
    require(points.bytes() == points_before && index.bytes() == index_before, "estimK_RML_index_rows changed an input");
    require(out.guards_intact(), "estimK_RML_index_rows wrote outside neighbours");
    if (altered) require(status != QUORVEX_STATUS_OK, "estimK_RML_index_rows read an altered buffer");
    if (status != QUORVEX_STATUS_OK) {
        require(out.untouched(), "estimK_RML_index_rows wrote neighbours with a failing status");
        return 0;
    }
    // Skipped in the index's order, where rows that were not written still hold the fill pattern
    // instead of neighbour numbers.
    if (!inIndexOrder)
        for (std::size_t i = 0; i < cells; ++i)
            require(out.get(i) >= 0 && out.get(i) <= rn, "neighbour number outside 0..n");
    // Past this point rn equals n and rkMax equals kMax, so the weights, drawn for rn, also fit
    // the full call below, and both outputs have rows of the same width.
    if (forge == 2 || rn != n || rkMax != kMax || count == 0 || rkMax == 0) return 0;
    // As built: exactly estimK_RML's rows.
    auto whole = Guarded<std::int32_t>::unwritten(nn * static_cast<std::size_t>(kMax));
    estimK_RML(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angle, whole.data());
    const std::size_t width = static_cast<std::size_t>(kMax);
    if (!inIndexOrder) {
        // The output starts at row first of the full result: with first = 10 and a width of 3,
        // cell 0 matches cell 30.
        for (std::size_t i = 0; i < cells; ++i)
            require(out.get(i) == whole.get(static_cast<std::size_t>(first) * width + i),
                    "estimK_RML_index_rows differs from the rows of estimK_RML");
        return 0;
    }
    // In the index's order: count rows written in their places, the rest not.
    std::size_t written = 0;
    // A row counts as unwritten only if every cell still holds the fill pattern. One changed cell
    // is enough for the whole row to be compared, so a row written in part fails.
    for (std::size_t row = 0; row < nn; ++row) {
        std::int32_t fill;
        std::memset(&fill, Guarded<std::int32_t>::kFill, sizeof fill);
        bool unwritten = true;
        for (std::size_t l = 0; l < width; ++l)
            if (out.get(row * width + l) != fill) unwritten = false;
        if (unwritten) continue;
        ++written;
        for (std::size_t l = 0; l < width; ++l)
            require(out.get(row * width + l) == whole.get(row * width + l),
                    "estimK_RML_index_rows in the index's order differs from estimK_RML");
    }
    // Catches rows left out as well as extra ones, which the comparison row by row would let
    // through.
    require(written == static_cast<std::size_t>(count), "estimK_RML_index_rows wrote another number of rows");
    return 0;
}
