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
// relaxes row c also finds the smallest remaining distance. For the same
// reason a node's edge count is its final predecessor's count + 1, so it is
// written once, when the node is settled, instead of at every improvement.
#include "graph/lanes.h"
#include "graph/shortest_paths.h"
#include "bounds.h"
#include "scratch.h"

#include <cstddef>
#include <limits>

namespace quorvex::graph {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Relaxed {
    double smallest;  // smallest tentative distance after the relaxation
    double largest;   // largest entry of the row, at least the incoming value
};

// Relaxes the edges of row c (distance dc, predecessor number pred_c) and
// reports the smallest remaining tentative distance. The maximum and minimum
// are order-independent here (no NaN and no -0.0 reach them as results), so
// the lanes may combine them in any order.
Relaxed relax_row(const double *__restrict row, std::size_t size, double dc, double pred_c, double *__restrict d,
                  double *__restrict pred, double largest) {
    using namespace lanes;
    const Reals dcv = splat(dc), pcv = splat(pred_c), zero = splat(0.0);
    Reals lo = splat(kInf), hi = splat(largest);
    std::size_t i = 0;
    for (; i + kWidth <= size; i += kWidth) {
        const Reals w = load(row + i);
        const Reals candidate = w + dcv;
        Reals di = load(d + i);
        const Mask better = (w > zero) & (di > candidate);
        di = better ? candidate : di;
        store(d + i, di);
        store(pred + i, better ? pcv : load(pred + i));
        lo = di < lo ? di : lo;
        hi = w > hi ? w : hi;
    }
    Relaxed r{lo[0], hi[0]};
    for (std::size_t k = 1; k < kWidth; ++k) {
        if (lo[k] < r.smallest) r.smallest = lo[k];
        if (hi[k] > r.largest) r.largest = hi[k];
    }
    for (; i < size; ++i) {
        const double w = row[i];
        const double candidate = w + dc;
        if (is_path_edge(w) && d[i] > candidate) {
            d[i] = candidate;
            pred[i] = pred_c;
        }
        if (d[i] < r.smallest) r.smallest = d[i];
        if (w > r.largest) r.largest = w;
    }
    return r;
}

// Lowest position holding `value` (which d holds somewhere).
std::size_t first_equal(const double *d, std::size_t size, double value) {
    using namespace lanes;
    const Reals v = splat(value);
    std::size_t i = 0;
    while (i + kWidth <= size && !any(load(d + i) == v)) i += kWidth;
    for (;; ++i) {
        QUORVEX_BOUND(i < size);
        if (d[i] == value) return i;
    }
}

double row_max(const double *row, std::size_t size, double largest) {
    using namespace lanes;
    Reals hi = splat(largest);
    std::size_t i = 0;
    for (; i + kWidth <= size; i += kWidth) {
        const Reals w = load(row + i);
        hi = w > hi ? w : hi;
    }
    for (std::size_t k = 0; k < kWidth; ++k)
        if (hi[k] > largest) largest = hi[k];
    for (; i < size; ++i)
        if (row[i] > largest) largest = row[i];
    return largest;
}

}  // namespace

bool dijkstra(const double *weights, std::int32_t n, std::int32_t source, double *paths) {
    if (n <= 0 || source < 1 || source > n) return true;
    const std::size_t size = static_cast<std::size_t>(n);
    auto tentative = try_scratch<double>(size);
    if (!tentative) return false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double *d = tentative.get();
    double *dist = paths;
    double *pred = paths + size;
    double *hops = paths + 2 * size;
    for (std::size_t i = 0; i < size; ++i) {
        d[i] = kInf;
        pred[i] = 0.0;
        hops[i] = 0.0;
    }

    double max_w = 0.0;
    const std::size_t first = static_cast<std::size_t>(source - 1);
    std::size_t c = first;
    d[c] = 0.0;
    for (;;) {
        dist[c] = d[c];
        d[c] = nan;
        if (c != first) {
            QUORVEX_BOUND(pred[c] >= 1.0 && pred[c] <= static_cast<double>(n));  // a settled node has a predecessor
            hops[c] = hops[static_cast<std::size_t>(pred[c]) - 1] + 1.0;
        }
        const Relaxed r = relax_row(weights + c * size, size, dist[c], static_cast<double>(c + 1), d, pred, max_w);
        max_w = r.largest;
        if (!(r.smallest < kInf)) break;
        c = first_equal(d, size, r.smallest);  // ties go to the lowest position
    }

    // d is NaN exactly for the settled nodes; the rest were never reached.
    for (std::size_t i = 0; i < size; ++i)
        if (d[i] == kInf) max_w = row_max(weights + i * size, size, max_w);
    const double unreached = static_cast<double>(n) * max_w + 1.0;
    for (std::size_t i = 0; i < size; ++i)
        if (d[i] == kInf) dist[i] = unreached;
    return true;
}

}  // namespace quorvex::graph
