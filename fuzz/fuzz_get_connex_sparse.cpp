// getConnexSparse (both methods) on well-formed and broken compressed rows:
// the status of the first failing check with the labels untouched, or the
// labels of getConnex on the dense matrix.
#include "fuzz_sparse_graph.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    FuzzedGraph g = fuzzed_graph(in);
    const std::int32_t symmetric = in.ConsumeBool() ? pick_int(in) : 0;
    const InputBytes before(g);
    auto labels = Guarded<std::int32_t>::unwritten(g.nodes());
    std::int32_t status = -99;
    getConnexSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, &symmetric, labels.data(), &status);
    require(before.same(g), "getConnexSparse changed its input");
    require(labels.guards_intact(), "getConnexSparse wrote outside labels");
    require(status == g.status, "getConnexSparse gave another status");
    check_refused_scratch(in, labels, status, [&](Guarded<std::int32_t> &out) {
        std::int32_t s = -99;
        getConnexSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, &symmetric, out.data(), &s);
        return s;
    });
    if (status != QUORVEX_STATUS_OK || g.n == 0) {
        require(labels.untouched(), "getConnexSparse wrote labels it should not have");
        return 0;
    }
    auto dense = Guarded<std::int32_t>::unwritten(g.nodes());
    getConnex(g.dense.data(), &g.n, &symmetric, dense.data());
    require(labels.bytes() == dense.bytes(), "getConnexSparse differs from getConnex");
    return 0;
}
