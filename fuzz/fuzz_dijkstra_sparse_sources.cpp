// dijkstraSparseSources on well-formed and broken compressed rows, any
// number of sources (in range or not) and any limit: the status of the first
// failing check with the outputs untouched; otherwise each distance is the
// element-wise minimum of dijkstraSparse's runs from the single sources,
// bit for bit, the tree is consistent (a node's count and origin follow its
// predecessor), and with a limit each node within it has the unlimited
// search's outputs while the others are unreached.
#include "fuzz_sparse_searches.h"

using namespace quorvex::fuzz;

namespace {

// Outputs of one call, copied out of the guarded buffers so that runs can be compared later. With
// n nodes, paths holds n distances, then n predecessors, then n edge counts; origins holds the
// number of the source each node was reached from. Predecessors and origins count from 1, and 0
// means none.
struct Search {
    std::vector<double> paths;
    std::vector<std::int32_t> origins;
};

// Makes one call and checks what must hold whatever the arguments: input unchanged, guards intact,
// the expected status, and no output on failure. The refused, unlimited and limited runs all go
// through here, so the caller only compares results.
Search search(FuzzedGraph &g, const std::vector<std::int32_t> &sources, std::int32_t count, double limit,
              std::int32_t expected) {
    const InputBytes before(g);
    auto paths = Guarded<double>::unwritten(3 * g.nodes());
    auto origins = Guarded<std::int32_t>::unwritten(g.nodes());
    std::int32_t status = -99;
    dijkstraSparseSources(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n, sources.data(), &count, &limit,
                          paths.data(), origins.data(), &status);
    require(before.same(g), "dijkstraSparseSources changed its input");
    require(paths.guards_intact() && origins.guards_intact(), "dijkstraSparseSources wrote outside its outputs");
    require(status == expected, "dijkstraSparseSources gave another status");
    if (status != QUORVEX_STATUS_OK)
        require(paths.untouched() && origins.untouched(), "dijkstraSparseSources wrote outputs it should not have");
    return {paths.values(), origins.values()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    FuzzedGraph g = searched_graph(in);
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(-1, 8);
    // Keeps one element even when count is 0 or negative, so data() still points at a readable
    // number.
    std::vector<std::int32_t> sources(count > 0 ? static_cast<std::size_t>(count) : 1, 1);
    // About one source in sixteen is any integer; the rest are in range if the graph has nodes.
    // The max keeps the range from being empty when g.n is below 1.
    for (auto &s : sources)
        s = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? pick_int(in)
                                                       : in.ConsumeIntegralInRange<std::int32_t>(1, std::max(g.n, 1));
    const int limit_kind = in.ConsumeIntegralInRange<int>(0, 3);
    double limit = limit_kind == 0 ? std::numeric_limits<double>::infinity() : pick_real(in);

    // Follows the order in which the routine must report errors: graph, count, sources, limit. A
    // count of -1 together with a NaN limit therefore expects the status for the count.
    std::int32_t expected = g.status;
    if (expected == QUORVEX_STATUS_OK && count < 0) expected = QUORVEX_STATUS_NEGATIVE_N;
    for (std::int32_t k = 0; expected == QUORVEX_STATUS_OK && k < count; ++k)
        if (sources[static_cast<std::size_t>(k)] < 1 || sources[static_cast<std::size_t>(k)] > g.n)
            expected = QUORVEX_STATUS_SOURCE_OUT_OF_RANGE;
    const double inf = std::numeric_limits<double>::infinity();
    // Written as a negation so that NaN is refused along with negative limits; -0.0 passes.
    if (expected == QUORVEX_STATUS_OK && !(limit >= 0.0)) expected = QUORVEX_STATUS_LIMIT;
    if (expected != QUORVEX_STATUS_OK) {
        search(g, sources, count, limit, expected);
        return 0;
    }
    const Search full = search(g, sources, count, inf, QUORVEX_STATUS_OK);
    const std::size_t n = g.nodes();

    // Negative and NaN values fail the comparison and leave max_w alone. The value for unreached
    // nodes exceeds ordinary path lengths, since a shortest path has at most n - 1 edges: 5 nodes
    // and a longest edge of 7 give 36, while no path is longer than 28.
    double max_w = 0.0;
    for (std::size_t e = 0; e < g.values.size(); ++e)
        if (g.values[e] > max_w) max_w = g.values[e];
    const double unreached = static_cast<double>(g.n) * max_w + 1.0;

    // The element-wise minimum of the single-source runs.
    std::vector<double> single(3 * n), best(n, unreached);
    // With no sources the loop does not run, and best keeps the unreached value for every node.
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t status = -99;
        dijkstraSparse(g.rowStart.data(), g.columns.data(), g.values.data(), &g.n,
                       &sources[static_cast<std::size_t>(k)], single.data(), &status);
        require(status == QUORVEX_STATUS_OK, "dijkstraSparse refused a graph dijkstraSparseSources took");
        for (std::size_t v = 0; v < n; ++v) best[v] = std::min(best[v], single[v]);
        // A single source must match in all three blocks. With several, only distances are
        // compared, as predecessors and counts depend on which source a node was reached from.
        if (count == 1)
            for (std::size_t i = 0; i < 3 * n; ++i)
                require(same_real(single[i], full.paths[i]), "one source differs from dijkstraSparse");
    }
    for (std::size_t v = 0; v < n; ++v)
        require(same_real(best[v], full.paths[v]), "a distance is not the smallest of the single sources'");

    // Flags rather than a list, so a source given twice is marked once.
    std::vector<bool> is_source(n, false);
    for (std::int32_t k = 0; k < count; ++k)
        is_source[static_cast<std::size_t>(sources[static_cast<std::size_t>(k)] - 1)] = true;
    for (std::size_t v = 0; v < n; ++v) {
        const double p = full.paths[n + v];
        if (is_source[v]) {
            require(full.paths[v] == 0.0 && p == 0.0 && full.origins[v] == static_cast<std::int32_t>(v + 1),
                    "a source is not its own origin at 0");
        } else if (p == 0.0) {
            require(full.origins[v] == 0 && full.paths[2 * n + v] == 0.0 && same_real(full.paths[v], unreached),
                    "an unreached node has an origin");
        } else {
            // Together with the source case above, this ties each count to its predecessor's: a
            // predecessor at count 2 requires 3 here, and the origin is passed along unchanged.
            const std::size_t q = static_cast<std::size_t>(p) - 1;
            require(full.origins[v] == full.origins[q] && full.paths[2 * n + v] == full.paths[2 * n + q] + 1.0,
                    "origin or count does not follow the predecessor");
        }
    }

    // Swaps the drawn limit for a distance that really occurs, so that the boundary itself is
    // tested. The n > 0 test keeps n - 1 from wrapping around.
    if (limit_kind == 3 && n > 0) limit = full.paths[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
    if (!(limit >= 0.0)) return 0;
    const Search limited = search(g, sources, count, limit, QUORVEX_STATUS_OK);
    for (std::size_t v = 0; v < n; ++v) {
        // The limit is inclusive: a node at distance 5 stays reached under a limit of 5. Nodes
        // beyond it must show the same unreached value as in the full search, which depends on the
        // graph and not on the limit.
        const bool within = full.origins[v] != 0 && full.paths[v] <= limit;
        require(same_real(limited.paths[v], within ? full.paths[v] : unreached), "a limited distance differs");
        require(limited.paths[n + v] == (within ? full.paths[n + v] : 0.0), "a limited predecessor differs");
        require(limited.paths[2 * n + v] == (within ? full.paths[2 * n + v] : 0.0), "a limited count differs");
        require(limited.origins[v] == (within ? full.origins[v] : 0), "a limited origin differs");
    }
    return 0;
}
