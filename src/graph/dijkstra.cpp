// Dense Dijkstra that reads every row of the matrix once.
//
// The unreached value U = n * maxW + 1.0 needs the largest entry of the whole
// matrix, but it never decides anything before the end: every path length
// the method can form is a sum of at most n - 1 edges of length <= maxW, and
// even with rounding such a sum stays below n * maxW (n * n < 2^31 keeps the
// accumulated rounding far under the margin of one edge), so a candidate is
// never rejected, nor a node left unselected, because of U rather than
// because of another path. Running with +inf in place of U therefore takes
// the same steps; maxW is gathered from the rows the method reads anyway,
// and from the rows of the unreached nodes at the end.
//
// A settled node's distance can never improve with positive lengths, so its
// working value becomes NaN: the relaxation (d > candidate) and the selection
// (d < best) both skip it without a test of their own, and the loop that
// relaxes row c also finds the smallest remaining distance.
#include "graph/shortest_paths.h"
#include "scratch.h"

#include <cstddef>
#include <limits>

namespace quorvex::graph {

namespace {

struct Relaxed {
    double smallest;  // smallest tentative distance after the relaxation
    double largest;   // largest entry of the row, at least the incoming value
};

// Relaxes the edges of row c (distance dc) and reports the smallest remaining
// tentative distance. Written without branches so that it vectorises; the
// maximum and minimum are order-independent here (no NaN and no -0.0 reach
// them as results), so the lanes may combine them in any order.
Relaxed relax_row(const double *__restrict row, std::size_t size, double dc, double pred_c, double hops_c,
                  double *__restrict d, double *__restrict pred, double *__restrict hops, double largest) {
    constexpr std::size_t kLanes = 4;
    const double inf = std::numeric_limits<double>::infinity();
    double lo[kLanes] = {inf, inf, inf, inf};
    double hi[kLanes] = {largest, largest, largest, largest};
    std::size_t i = 0;
    for (; i + kLanes <= size; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const double w = row[i + k];
            const double candidate = w + dc;
            const bool better = is_path_edge(w) & (d[i + k] > candidate);
            d[i + k] = better ? candidate : d[i + k];
            pred[i + k] = better ? pred_c : pred[i + k];
            hops[i + k] = better ? hops_c : hops[i + k];
            lo[k] = d[i + k] < lo[k] ? d[i + k] : lo[k];
            hi[k] = w > hi[k] ? w : hi[k];
        }
    }
    for (; i < size; ++i) {
        const double w = row[i];
        const double candidate = w + dc;
        if (is_path_edge(w) && d[i] > candidate) {
            d[i] = candidate;
            pred[i] = pred_c;
            hops[i] = hops_c;
        }
        if (d[i] < lo[0]) lo[0] = d[i];
        if (w > hi[0]) hi[0] = w;
    }
    Relaxed r{lo[0], hi[0]};
    for (std::size_t k = 1; k < kLanes; ++k) {
        if (lo[k] < r.smallest) r.smallest = lo[k];
        if (hi[k] > r.largest) r.largest = hi[k];
    }
    return r;
}

double row_max(const double *__restrict row, std::size_t size, double largest) {
    constexpr std::size_t kLanes = 4;
    double hi[kLanes] = {largest, largest, largest, largest};
    std::size_t i = 0;
    for (; i + kLanes <= size; i += kLanes)
        for (std::size_t k = 0; k < kLanes; ++k) hi[k] = row[i + k] > hi[k] ? row[i + k] : hi[k];
    for (; i < size; ++i)
        if (row[i] > hi[0]) hi[0] = row[i];
    for (std::size_t k = 1; k < kLanes; ++k)
        if (hi[k] > hi[0]) hi[0] = hi[k];
    return hi[0];
}

}  // namespace

void dijkstra(const double *weights, std::int32_t n, std::int32_t source, double *paths) {
    if (n <= 0 || source < 1 || source > n) return;
    const std::size_t size = static_cast<std::size_t>(n);
    auto tentative = try_scratch<double>(size);
    if (!tentative) return;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double *d = tentative.get();
    double *dist = paths;
    double *pred = paths + size;
    double *hops = paths + 2 * size;
    for (std::size_t i = 0; i < size; ++i) {
        d[i] = inf;
        pred[i] = 0.0;
        hops[i] = 0.0;
    }

    double max_w = 0.0;
    std::size_t c = static_cast<std::size_t>(source - 1);
    d[c] = 0.0;
    for (;;) {
        const double dc = d[c];
        dist[c] = dc;
        d[c] = nan;
        const Relaxed r = relax_row(weights + c * size, size, dc, static_cast<double>(c + 1), hops[c] + 1.0, d,
                                    pred, hops, max_w);
        max_w = r.largest;
        if (!(r.smallest < inf)) break;
        // Ties go to the lowest position.
        c = 0;
        while (!(d[c] == r.smallest)) ++c;
    }

    // d is NaN exactly for the settled nodes; the rest were never reached.
    for (std::size_t i = 0; i < size; ++i)
        if (d[i] == inf) max_w = row_max(weights + i * size, size, max_w);
    const double unreached = static_cast<double>(n) * max_w + 1.0;
    for (std::size_t i = 0; i < size; ++i)
        if (d[i] == inf) dist[i] = unreached;
}

}  // namespace quorvex::graph
