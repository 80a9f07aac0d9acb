// dijkstra and its status form on weight matrices holding non-edges of every
// kind (zero, negative, NaN), infinities and huge values, from sources inside
// and outside 1..n. The large twin draws graphs up to 300 nodes with a few
// edges a row: long paths, many ties among them.
#include "fuzz_support.h"

#include "quorvex.h"

#include <cmath>

#include "graph/dijkstra_oracle.h"

using namespace quorvex::fuzz;

// The input picks n, then the source, then the weights, and these draws run in a fixed order, so
// moving one changes what a stored input means. The plain call's output becomes the reference for
// the status form. Once both agree, the rows are checked for structure, which names the broken
// rule, and only then against the oracle, which settles every value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, sized(24, 300));
    std::int32_t source;
    // Four of the six values keep the source in 1..n whenever n is positive, so most inputs get
    // past the argument checks. Case 1 stays a valid range even for the smallest n: n = -2 gives
    // -1..0.
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        source = pick_int(in);
        break;
    case 1:
        source = in.ConsumeIntegralInRange<std::int32_t>(-1, n + 2);
        break;
    default:
        source = n > 0 ? in.ConsumeIntegralInRange<std::int32_t>(1, n) : 1;
    }
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;

    Exact<double> weights(nn * nn);
    const bool sparse = in.ConsumeBool();
    const std::size_t degree = kLarge ? in.ConsumeIntegralInRange<std::size_t>(1, 6) : 0;
    Bulk bulk(in);
    for (std::size_t i = 0; i < nn * nn; ++i) {
        if (kLarge) {
            // The draw has nn + 1 equally likely values, of which degree count as an edge: with nn
            // = 300 and degree = 6 a row gets about six edges. When nn is smaller than degree,
            // every cell is an edge.
            const bool edge = (*bulk).ConsumeIntegralInRange<std::size_t>(0, nn) < degree;
            // Whole lengths 1..3 make equal-length paths, whose ties the routine breaks.
            weights[i] = !edge                   ? (sparse ? 0.0 : -std::fabs(pick_real(*bulk)))
                         : (*bulk).ConsumeBool() ? static_cast<double>((*bulk).ConsumeIntegralInRange<int>(1, 3))
                                                 : pick_real(*bulk);
        } else {
            weights[i] = (sparse && in.ConsumeBool()) ? 0.0 : pick_real(in);
        }
    }
    const auto weights_before = weights.bytes();

    auto paths = Guarded<double>::unwritten(3 * nn);
    dijkstra(weights.data(), &n, &source, paths.data());
    require(weights.bytes() == weights_before, "dijkstra changed weights");
    require(paths.guards_intact(), "dijkstra wrote outside paths");
    auto checked = Guarded<double>::unwritten(3 * nn);
    std::int32_t status = -99;
    dijkstraStatus(weights.data(), &n, &source, checked.data(), &status);
    require(checked.guards_intact(), "dijkstraStatus wrote outside paths");
    // The order of the tests matters when several arguments are wrong: n = -1 with source = 5 must
    // report the negative n. With n = 0 no source is in range, so that status is expected for any
    // source.
    require(status == (n < 0                      ? QUORVEX_STATUS_NEGATIVE_N
                       : source < 1 || source > n ? QUORVEX_STATUS_SOURCE_OUT_OF_RANGE
                                                  : QUORVEX_STATUS_OK),
            "dijkstraStatus gave another status");
    require(status == QUORVEX_STATUS_OK ? checked.bytes() == paths.bytes() : checked.untouched(),
            "dijkstraStatus differs from dijkstra");
    check_refused_scratch(in, checked, status, [&](Guarded<double> &out) {
        std::int32_t s = -99;
        dijkstraStatus(weights.data(), &n, &source, out.data(), &s);
        return s;
    });
    // Leaves before source - 1 is used as an index.
    if (n <= 0 || source < 1 || source > n) {
        require(paths.untouched(), "dijkstra wrote paths for n <= 0 or a source outside 1..n");
        return 0;
    }
    const std::size_t s = static_cast<std::size_t>(source - 1);
    require(same_real(paths.get(s), 0.0) && paths.get(nn + s) == 0.0 && paths.get(2 * nn + s) == 0.0,
            "source row not 0, 0, 0");
    // Predecessors are numbered from 1, with 0 for none. A NaN fails these comparisons too.
    for (std::size_t i = 0; i < nn; ++i) {
        const double pred = paths.get(nn + i), hops = paths.get(2 * nn + i);
        require(pred >= 0.0 && pred <= n && pred == std::floor(pred), "predecessor not a node number");
        require(hops >= 0.0 && hops <= n - 1 && hops == std::floor(hops), "edge count out of range");
        require((pred == 0.0) == (hops == 0.0), "predecessor and edge count disagree");
        if (pred != 0.0) {
            const std::size_t c = static_cast<std::size_t>(pred) - 1;
            // Counts fall by one at each step back, so a chain of predecessors cannot loop.
            require(paths.get(2 * nn + c) + 1.0 == hops, "edge count not one more than the predecessor's");
            // The row is the node the edge leaves, the column the node it enters.
            require(weights[c * nn + i] > 0.0, "predecessor not joined by an edge");
        }
    }
    const auto expected =
        quorvex::oracle::dijkstra(std::vector<double>(weights.data(), weights.data() + nn * nn), n, source);
    for (std::size_t i = 0; i < 3 * nn; ++i)
        require(same_real(paths.get(i), expected[i]), "dijkstra differs from its oracle");
    return 0;
}
