// strongComponentsSparse on well-formed and broken compressed rows: the
// status of the first failing check with the labels untouched, or the labels
// of Kosaraju's method written plainly with explicit stacks (the nodes in
// the order a first search finishes them, then a search of the reversed
// edges from each in the reverse order collects one component).
#include "fuzz_sparse_searches.h"

using namespace quorvex::fuzz;

namespace {

std::vector<std::int32_t> kosaraju(const FuzzedGraph &g) {
    const std::size_t n = g.nodes();
    std::vector<std::vector<std::size_t>> forward(n), backward(n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::int32_t e = g.rowStart[r]; e < g.rowStart[r + 1]; ++e)
            if (g.values[static_cast<std::size_t>(e)] != 0.0) {
                const std::size_t c = static_cast<std::size_t>(g.columns[static_cast<std::size_t>(e)]);
                forward[r].push_back(c);
                backward[c].push_back(r);
            }
    std::vector<bool> seen(n, false);
    std::vector<std::size_t> finished;
    for (std::size_t root = 0; root < n; ++root) {
        if (seen[root]) continue;
        seen[root] = true;
        std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto &[v, next] = stack.back();
            if (next < forward[v].size()) {
                const std::size_t w = forward[v][next++];
                if (!seen[w]) {
                    seen[w] = true;
                    stack.push_back({w, 0});
                }
            } else {
                finished.push_back(v);
                stack.pop_back();
            }
        }
    }
    std::vector<std::int32_t> labels(n, 0);
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        if (labels[*it] != 0) continue;
        std::vector<std::size_t> members, stack{*it};
        labels[*it] = -1;
        while (!stack.empty()) {
            const std::size_t v = stack.back();
            stack.pop_back();
            members.push_back(v);
            for (std::size_t w : backward[v])
                if (labels[w] == 0) {
                    labels[w] = -1;
                    stack.push_back(w);
                }
        }
        const std::size_t smallest = *std::min_element(members.begin(), members.end());
        for (std::size_t v : members) labels[v] = static_cast<std::int32_t>(smallest + 1);
    }
    return labels;
}

}  // namespace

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
    require(labels.values() == kosaraju(g), "strongComponentsSparse differs from Kosaraju's method");
    return 0;
}
