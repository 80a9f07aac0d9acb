// strongComponentsSparse on well-formed and broken compressed rows: the
// status of the first failing check with the labels untouched, or the labels
// of the tests' transcription of Kosaraju's method.
#include "fuzz_sparse_searches.h"

#include "graph/strong_components_oracle.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    FuzzedGraph g = searched_graph(in);
    const InputBytes before(g);
    auto labels = Guarded<std::int32_t>::unwritten(g.nodes());
    std::int32_t status = -99;
    strongComponentsSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, labels.data(), &status);
    require(before.same(g), "strongComponentsSparse changed its input");
    require(labels.guards_intact(), "strongComponentsSparse wrote outside labels");
    require(status == g.status, "strongComponentsSparse gave another status");
    if (status != QUORVEX_STATUS_OK) {
        require(labels.untouched(), "strongComponentsSparse wrote labels it should not have");
        return 0;
    }
    const auto expected =
        quorvex::oracle::strong_labels(g.nodes(), g.rowStart.data(), g.columns.data(), g.values.data());
    require(labels.values() == expected, "strongComponentsSparse differs from Kosaraju's method");
    return 0;
}
