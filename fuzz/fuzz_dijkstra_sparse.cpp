// dijkstraSparse on well-formed and broken compressed rows and any source:
// the status of the first failing check with the paths untouched, or the
// paths of dijkstra on the dense matrix, bit for bit.
#include "fuzz_sparse_graph.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    FuzzedGraph g = fuzzed_graph(in);
    const std::int32_t source = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-1, g.n + 1) : pick_int(in);
    std::int32_t expected = g.status;
    if (expected == QUORVEX_STATUS_OK && (source < 1 || source > g.n)) expected = QUORVEX_STATUS_SOURCE_OUT_OF_RANGE;
    const InputBytes before(g);
    auto paths = Guarded<double>::unwritten(3 * g.nodes());
    std::int32_t status = -99;
    dijkstraSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, &source, paths.data(), &status);
    require(before.same(g), "dijkstraSparse changed its input");
    require(paths.guards_intact(), "dijkstraSparse wrote outside paths");
    require(status == expected, "dijkstraSparse gave another status");
    check_refused_scratch(in, paths, status, [&](Guarded<double> &out) {
        std::int32_t s = -99;
        dijkstraSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, &source, out.data(), &s);
        return s;
    });
    if (status != QUORVEX_STATUS_OK) {
        require(paths.untouched(), "dijkstraSparse wrote paths it should not have");
        return 0;
    }
    auto dense = Guarded<double>::unwritten(3 * g.nodes());
    dijkstra(g.dense.data(), &g.n, &source, dense.data());
    require(paths.bytes() == dense.bytes(), "dijkstraSparse differs from dijkstra");
    return 0;
}
