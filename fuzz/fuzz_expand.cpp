// expand: one propagation step over row `node`, with labels of any value
// (INT32 extremes included) and rows rich in +-0.0 and NaN; the large twin
// on matrices up to 400 x 400, past the lanes' widths and blocks.
#include "fuzz_support.h"

#include "quorvex.h"

#include "graph/weak_connex_assym_oracle.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, sized(24, 400));
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Positions outside 0..n-1 are the caller's fault, except when n <= 0,
    // where nothing is examined.
    const std::int32_t node = n > 0 ? in.ConsumeIntegralInRange<std::int32_t>(0, n - 1) : pick_int(in);

    Bulk bulk(in);
    Exact<double> adjacency(nn * nn);
    for (std::size_t i = 0; i < nn * nn; ++i) {
        const int kind = (*bulk).ConsumeIntegralInRange<int>(0, 3);
        adjacency[i] = kind == 0 ? 0.0 : kind == 1 ? -0.0 : pick_real(*bulk);
    }
    const auto adjacency_before = adjacency.bytes();

    auto labels = Guarded<std::int32_t>::unwritten(nn);
    std::vector<std::int32_t> before(nn);
    for (std::size_t i = 0; i < nn; ++i) labels.set(i, before[i] = pick_int(*bulk));

    expand(adjacency.data(), n, labels.data(), node);
    require(adjacency.bytes() == adjacency_before, "expand changed adjacency");
    require(labels.guards_intact(), "expand wrote outside labels");
    if (nn == 0) return 0;

    const std::vector<double> matrix(adjacency.data(), adjacency.data() + nn * nn);
    std::vector<std::int32_t> expected = before;
    quorvex::oracle::expand(matrix, n, expected, node);
    for (std::size_t i = 0; i < nn; ++i) require(labels.get(i) == expected[i], "expand differs from its oracle");
    return 0;
}
