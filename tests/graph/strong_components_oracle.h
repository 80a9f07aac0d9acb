// The oracle of the strong components over raw compressed rows, so that the
// sparse-graph tests and the fuzz target read the same transcription.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvex::oracle {

// Strong components by Kosaraju's method, both searches with explicit
// stacks: the nodes in the order their first search finishes, then a search
// of the reversed edges from each node in the reverse of that order collects
// one component. Each node gets 1 + the smallest node of its component.
// Reads the n + 1 offsets and the entries of well-formed compressed rows;
// an entry that is 0.0 is no edge.
inline std::vector<std::int32_t> strong_labels(std::size_t n, const std::int32_t *rowStart, const std::int32_t *columns,
                                               const double *values) {
    std::vector<std::vector<std::size_t>> forward(n), backward(n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::int32_t e = rowStart[r]; e < rowStart[r + 1]; ++e)
            if (values[static_cast<std::size_t>(e)] != 0.0) {
                const std::size_t c = static_cast<std::size_t>(columns[static_cast<std::size_t>(e)]);
                forward[r].push_back(c);
                backward[c].push_back(r);
            }
    std::vector<bool> seen(n, false);
    std::vector<std::size_t> finished;
    for (std::size_t root = 0; root < n; ++root) {
        if (seen[root]) continue;
        std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};  // node, next edge
        seen[root] = true;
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
        std::size_t smallest = members[0];
        for (std::size_t v : members) smallest = v < smallest ? v : smallest;
        for (std::size_t v : members) labels[v] = static_cast<std::int32_t>(smallest + 1);
    }
    return labels;
}

}  // namespace quorvex::oracle
