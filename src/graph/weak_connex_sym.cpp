// weakConnexSym, the sweep method. Each seed's component is grown by sweeps over the rows in
// ascending order; a row carrying the seed's label is used once. The sweeps
// here visit only the positions where such a row can be waiting, so the
// rows are used in exactly the order of full sweeps from the seed to n - 1,
// without the O(n) pass per sweep that a path numbered against its direction
// (one new label per sweep) would otherwise cost:
//   - at the start of a sweep, the rows waiting are those labelled in the
//     previous sweep behind its cursor, so the sweep starts at the lowest
//     position labelled in the previous sweep;
//   - during a sweep the end moves up to the highest position labelled so
//     far, since rows labelled ahead of the cursor are used in the same sweep.
#include "graph/components.h"
#include "graph/lanes.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::graph {

namespace {

// Range of positions that received a label; empty when lowest > highest.
struct Labelled {
    std::size_t lowest;
    std::size_t highest;
    bool empty() const { return lowest > highest; }
};

// Gives `mark` to every still unlabelled node i in from..size-1 that row
// lists as a neighbour; reports the positions labelled (to within a lane
// group). The nodes of one row are distinct, so updating a whole group at
// once changes nothing.
Labelled label_row(const double *__restrict row, std::size_t from, std::size_t size, std::int32_t *__restrict labels,
                   std::int32_t mark) {
    using namespace lanes;
    Labelled got{size, 0};
    const Reals zero = splat(0.0);
    const Ints none = splat(std::int32_t{0}), marks = splat(mark);
    std::size_t i = from;
    for (; i + kWidth <= size; i += kWidth) {
        const Ints current = load(labels + i);
        const Ints take = narrow(load(row + i) != zero) & (current == none);
        if (!any(take)) continue;
        store(labels + i, take ? marks : current);
        got.lowest = std::min(got.lowest, i);
        got.highest = i + kWidth - 1;
    }
    for (; i < size; ++i) {
        if (labels[i] == 0 && is_edge(row[i])) {
            labels[i] = mark;
            got.lowest = std::min(got.lowest, i);
            got.highest = i;
        }
    }
    return got;
}

}  // namespace

bool weak_connex_sym(const double *adjacency, std::int32_t n, std::int32_t *labels) {
    if (n <= 0) return true;
    const std::size_t size = static_cast<std::size_t>(n);
    // swept[t] set: row t has been used. Cleared once: a row used for one
    // seed carries that seed's label and never another seed's.
    auto swept = try_scratch<std::int32_t>(size);
    if (!swept) return false;
    std::fill(labels, labels + size, 0);
    std::size_t seed = 0;
    for (;;) {
        const std::int32_t mark = static_cast<std::int32_t>(seed + 1);
        labels[seed] = mark;
        Labelled waiting{seed, seed};
        while (!waiting.empty()) {
            Labelled next{size, 0};
            std::size_t end = waiting.highest;
            for (std::size_t t = waiting.lowest; t <= end; ++t) {
                if (labels[t] != mark || swept[t] != 0) continue;
                const Labelled got = label_row(adjacency + t * size, seed + 1, size, labels, mark);
                swept[t] = 1;
                if (got.empty()) continue;
                end = std::max(end, got.highest);
                next.lowest = std::min(next.lowest, got.lowest);
                next.highest = std::max(next.highest, got.highest);
            }
            waiting = next;
        }
        // The first unlabelled node (checkZero's answer: every node up to
        // the seed is labelled).
        do ++seed;
        while (seed < size && labels[seed] != 0);
        if (seed == size) break;
    }
    return true;
}

}  // namespace quorvex::graph
