// Graphs for the fuzz targets of the strong components and the search from
// several sources: rows of edges drawn one by one (so that the node count is
// not tied to n * n draws), long cycles and chains through the nodes in a
// drawn order, stored zeros, NaN and the other special values, and the same
// breaks of the structure as the other sparse targets. QUORVEX_FUZZ_LARGE
// raises the caps to a few thousand nodes, where the searches go deep.
#pragma once

#include "fuzz_sparse_graph.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace quorvex::fuzz {

constexpr std::int32_t kSearchNodes = sized(40, 4000);
constexpr std::size_t kSearchEdges = sized<std::size_t>(160, 20000);

inline FuzzedGraph searched_graph(FuzzedDataProvider &in) {
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-1, kSearchNodes);
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<std::vector<std::pair<std::int32_t, double>>> rows(size);
    if (size > 0) {
        const std::size_t edges = in.ConsumeIntegralInRange<std::size_t>(0, kSearchEdges);
        for (std::size_t k = 0; k < edges && in.remaining_bytes() > 0; ++k) {
            const std::size_t r = in.ConsumeIntegralInRange<std::size_t>(0, size - 1);
            const std::int32_t c = in.ConsumeIntegralInRange<std::int32_t>(0, n - 1);
            rows[r].push_back({c, pick_stored(in)});
        }
        // A chain through every node in a drawn order, closed into a cycle
        // or not; its lengths are small integers, so that paths tie.
        const int shape = in.ConsumeIntegralInRange<int>(0, 3);
        if (shape > 0) {
            std::vector<std::int32_t> order(size);
            std::iota(order.begin(), order.end(), 0);
            std::mt19937 draw(in.ConsumeIntegral<std::uint32_t>());
            if (shape != 3) std::shuffle(order.begin(), order.end(), draw);
            for (std::size_t k = 0; k + 1 < size; ++k)
                rows[static_cast<std::size_t>(order[k])].push_back({order[k + 1], 1.0 + (draw() % 3)});
            if (shape == 2) rows[static_cast<std::size_t>(order.back())].push_back({order.front(), 2.0});
        }
    }
    std::vector<std::int32_t> starts{0}, cols;
    std::vector<double> vals;
    for (auto &row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0 && row[k].first == row[k - 1].first) continue;  // the first drawn value of a cell stays
            cols.push_back(row[k].first);
            vals.push_back(row[k].second);
        }
        starts.push_back(static_cast<std::int32_t>(cols.size()));
    }
    switch (in.ConsumeIntegralInRange<int>(0, 12)) {
    case 0:
        starts[0] = in.ConsumeBool() ? -1 : 1;
        break;
    case 1:
        if (size >= 2) starts[in.ConsumeIntegralInRange<std::size_t>(1, size - 1)] = starts[size] + 1;
        break;
    case 2:
        if (!cols.empty()) cols[in.ConsumeIntegralInRange<std::size_t>(0, cols.size() - 1)] = in.ConsumeBool() ? n : -1;
        break;
    case 3:
        if (cols.size() >= 2) {
            const std::size_t e = in.ConsumeIntegralInRange<std::size_t>(1, cols.size() - 1);
            std::swap(cols[e], cols[e - 1]);
        }
        break;
    default:
        break;
    }
    FuzzedGraph g{
        n, Exact<std::int32_t>(starts.size()), Exact<std::int32_t>(cols.size()), Exact<double>(vals.size()), {}, 0};
    std::copy(starts.begin(), starts.end(), g.rowStart.data());
    std::copy(cols.begin(), cols.end(), g.columns.data());
    std::copy(vals.begin(), vals.end(), g.values.data());
    g.status = expected_status(g);
    return g;
}

}  // namespace quorvex::fuzz
