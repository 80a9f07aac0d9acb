#include "graph/components.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>

namespace quorvex::graph {

namespace {

// Gives `mark` to every still unlabelled node i in from..size-1 that row
// lists as a neighbour. Branch-free, because on a dense random pattern the
// edge test is a coin flip; the nodes of one row are distinct, so the order
// of the updates within the row does not matter.
bool label_row(const double *__restrict row, std::size_t from, std::size_t size,
               std::int32_t *__restrict labels, std::int32_t mark) {
    std::int32_t grew = 0;
    for (std::size_t i = from; i < size; ++i) {
        const std::int32_t take = static_cast<std::int32_t>(labels[i] == 0) & static_cast<std::int32_t>(is_edge(row[i]));
        labels[i] = take ? mark : labels[i];
        grew |= take;
    }
    return grew != 0;
}

}  // namespace

void weak_connex_sym(const double *adjacency, std::int32_t n, std::int32_t *labels) {
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    // flags[t] set: row t has been swept for the current seed.
    auto flags = try_scratch<std::int32_t>(size);
    if (!flags) return;
    std::fill(labels, labels + size, 0);
    std::size_t seed = 0;
    for (;;) {
        const std::int32_t mark = static_cast<std::int32_t>(seed + 1);
        labels[seed] = mark;
        std::fill(flags.get() + seed, flags.get() + size, 0);
        bool grew;
        do {
            grew = false;
            for (std::size_t t = seed; t < size; ++t) {
                if (labels[t] != mark || flags[t] != 0) continue;
                grew |= label_row(adjacency + t * size, seed + 1, size, labels, mark);
                flags[t] = 1;
            }
        } while (grew);
        const std::int32_t next = check_zero(labels, n);
        if (next == 0) break;
        seed = static_cast<std::size_t>(next);
    }
}

}  // namespace quorvex::graph
