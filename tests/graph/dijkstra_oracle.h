// Plain transcription of dense Dijkstra with the unreached value computed
// first and every settled node relaxed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::oracle {

// paths (3n reals) for n >= 1 and source in 1..n.
inline std::vector<double> dijkstra(const std::vector<double> &weights, std::int32_t n, std::int32_t source) {
    const std::size_t size = static_cast<std::size_t>(n);
    // Starting from 0.0 means negative and NaN entries never raise the maximum, as a comparison
    // with NaN is false.
    double max_w = 0.0;
    for (std::size_t p = 0; p < size * size; ++p)
        if (weights[p] > max_w) max_w = weights[p];
    // A path without repeated nodes has at most n - 1 edges, so barring rounding or overflow its
    // length stays below this value. For n = 4 and a maximum of 4 it is 17.
    const double unreached = static_cast<double>(n) * max_w + 1.0;

    std::vector<double> dist(size, unreached), pred(size, 0.0), count(size, 0.0);
    std::vector<bool> settled(size, false);
    dist[static_cast<std::size_t>(source - 1)] = 0.0;
    for (;;) {
        double best = unreached;
        std::size_t c = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // The strict comparison settles the lowest position among ties and never picks a node
            // still at the unreached value, even when that value is infinite.
            if (!settled[i] && dist[i] < best) {
                best = dist[i];
                c = i;
            }
        }
        if (best == unreached) break;
        settled[c] = true;
        for (std::size_t i = 0; i < size; ++i) {
            const double w = weights[c * size + i];
            if (w > 0) {
                const double candidate = w + dist[c];
                // Only a strictly shorter path replaces the stored one, so the first of several
                // equal paths keeps its predecessor and count.
                if (dist[i] > candidate) {
                    dist[i] = candidate;
                    pred[i] = static_cast<double>(c + 1);
                    count[i] = count[c] + 1.0;
                }
            }
        }
    }
    std::vector<double> paths;
    paths.insert(paths.end(), dist.begin(), dist.end());
    paths.insert(paths.end(), pred.begin(), pred.end());
    paths.insert(paths.end(), count.begin(), count.end());
    return paths;
}

}  // namespace quorvex::oracle
