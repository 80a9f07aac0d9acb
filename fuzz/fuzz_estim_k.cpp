// estimK_RML on clouds with repeated points, non-finite and huge coordinates,
// both kinds of weights argument (a matrix, or one negative or NaN value),
// kMax >= n, kMax <= 0 and negative kMin. Every row lists distinct points
// first and zeros after them, never more than the n - 1 candidates; the
// k-d tree's rows equal the scan's.
#include "fuzz_cloud.h"

#include "quorvex.h"

#include <algorithm>

#include "cluster/neighbours/neighbours.h"
#include "cluster/neighbours_oracle.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-1, kMaxPoints);
    const std::int32_t dim = in.ConsumeIntegralInRange<std::int32_t>(0, 4);
    const std::int32_t kMax = in.ConsumeIntegralInRange<std::int32_t>(-2, std::max(n, 0) + 2);
    const std::int32_t kMin = in.ConsumeIntegralInRange<std::int32_t>(-3, std::max(n, 0) + 2);
    const double angleLimit = in.ConsumeBool() ? in.ConsumeFloatingPointInRange<double>(-1.5, 1.5) : pick_real(in);
    const bool finite = in.ConsumeBool();
    const bool matrix = in.ConsumeBool();
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t dd = static_cast<std::size_t>(dim);
    const std::size_t kk = kMax > 0 ? static_cast<std::size_t>(kMax) : 0;

    const Exact<double> points = fuzzed_points(in, nn, dd, finite);
    const Exact<double> weights = fuzzed_weights(in, nn, matrix);
    const auto points_before = points.bytes(), weights_before = weights.bytes();

    auto neighbours = Guarded<std::int32_t>::unwritten(nn * kk);
    estimK_RML(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angleLimit, neighbours.data());
    require(points.bytes() == points_before && weights.bytes() == weights_before, "estimK_RML changed an input");
    require(neighbours.guards_intact(), "estimK_RML wrote outside neighbours");
    if (kk == 0 || nn == 0) {
        require(neighbours.untouched(), "estimK_RML wrote neighbours with kMax <= 0 or n <= 0");
        return 0;
    }
    const std::size_t others = nn - 1;
    for (std::size_t i = 0; i < nn; ++i) {
        std::vector<int> seen(nn, 0);
        bool zeros = false;
        for (std::size_t l = 0; l < kk; ++l) {
            const std::int32_t f = neighbours.get(i * kk + l);
            require(f >= 0 && f <= n, "neighbour number outside 0..n");
            if (l >= others) require(f == 0, "more neighbours than other points");
            if (f == 0) {
                zeros = true;
                continue;
            }
            require(!zeros, "neighbour after a zero");
            // With non-finite coordinates a point may be its own candidate.
            if (finite) require(static_cast<std::size_t>(f) != i + 1, "point listed as its own neighbour");
            require(seen[static_cast<std::size_t>(f - 1)]++ == 0, "neighbour listed twice");
        }
    }
    // The k-d tree, forced on these small clouds (the call itself scans),
    // gives the same rows, non-finite coordinates included.
    auto through_tree = Guarded<std::int32_t>::unwritten(nn * kk);
    quorvex::cluster::estimate_neighbours(points.data(), weights.data(), n, dim, kMin, kMax, angleLimit,
                                          through_tree.data(), quorvex::cluster::CandidateMethod::tree);
    require(through_tree.guards_intact(), "the tree path wrote outside neighbours");
    for (std::size_t i = 0; i < nn * kk; ++i)
        require(through_tree.get(i) == neighbours.get(i), "the tree path differs from the scan");
    // The oracle covers finite coordinates (small integers here, so every
    // distance is far below 2^53), kMax >= n and negative kMin.
    if (finite) {
        std::vector<std::int32_t> expected(nn * kk, -1);
        quorvex::oracle::estimK_RML(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angleLimit,
                                    expected.data());
        for (std::size_t i = 0; i < nn * kk; ++i)
            require(neighbours.get(i) == expected[i], "estimK_RML differs from its oracle");
    }
    return 0;
}
