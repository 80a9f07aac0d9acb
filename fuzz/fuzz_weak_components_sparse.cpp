// weakComponentsSparse on well-formed and broken compressed rows: the status
// of the first failing check with the labels untouched, or the sweep
// method's labels on the symmetrised dense matrix.
#include "fuzz_sparse_graph.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    FuzzedGraph g = fuzzed_graph(in);
    const InputBytes before(g);
    auto labels = Guarded<std::int32_t>::unwritten(g.nodes());
    // -99 is none of the QUORVEX_STATUS codes, so a call that never writes its status cannot pass
    // for OK.
    std::int32_t status = -99;
    weakComponentsSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, labels.data(), &status);
    require(before.same(g), "weakComponentsSparse changed its input");
    require(labels.guards_intact(), "weakComponentsSparse wrote outside labels");
    require(status == g.status, "weakComponentsSparse gave another status");
    // Each run of the callback starts from its own -99, so a status left by the call above cannot
    // be returned again.
    check_refused_scratch(in, labels, status, [&](Guarded<std::int32_t> &out) {
        std::int32_t s = -99;
        weakComponentsSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, out.data(), &s);
        return s;
    });
    // An empty graph is OK yet has no labels to write; dense is read only past this point, for
    // accepted rows.
    if (status != QUORVEX_STATUS_OK || g.n == 0) {
        require(labels.untouched(), "weakComponentsSparse wrote labels it should not have");
        return 0;
    }
    const std::size_t n = g.nodes();
    std::vector<double> both(n * n, 0.0);
    // The sweep follows rows only, so an edge stored just at (2, 0) must also set (0, 2). NaN !=
    // 0.0 holds, so NaN counts as an edge; -0.0 does not.
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            if (g.dense[a * n + b] != 0.0 || g.dense[b * n + a] != 0.0) both[a * n + b] = 1.0;
    auto sweep = Guarded<std::int32_t>::unwritten(n);
    const std::int32_t one = 1;
    getConnex(both.data(), &g.n, &one, sweep.data());
    // Both methods name a component 1 + its smallest node, so labels must match exactly, without
    // renumbering.
    require(labels.bytes() == sweep.bytes(), "weakComponentsSparse differs from the sweep of the symmetrised matrix");
    return 0;
}
