#include "graph/propagation_classes.h"

#include "bounds.h"

#include <algorithm>

namespace quorvex::graph {

bool PropagationWorkspace::obtain(std::size_t n) {
    return (parent = try_scratch<std::int32_t>(n)) && (classSize = try_scratch<std::int32_t>(n)) &&
           (firstNeighbour = try_scratch<std::int32_t>(n)) && (classOf = try_scratch<std::int32_t>(n)) &&
           (edgeStart = try_scratch<std::int32_t>(n + 1)) && (edgeTarget = try_scratch<std::int32_t>(n)) &&
           (fillCursor = try_scratch<std::int32_t>(n)) && (reached = try_scratch<std::int32_t>(n)) &&
           (stack = try_scratch<std::int32_t>(n));
}

namespace {

// Step 2: the class edges class(a) -> class(firstNeighbour[a]), grouped by
// source class: those of class c are edgeTarget[edgeStart[c] .. edgeStart[c+1]-1].
void build_class_edges(std::size_t size, PropagationWorkspace &s) {
    const std::int32_t *classOf = s.classOf.get(), *first = s.firstNeighbour.get();
    std::int32_t *start = s.edgeStart.get();
    std::fill(start, start + size + 1, 0);
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) ++start[classOf[a] + 1];
    for (std::size_t c = 0; c < size; ++c) start[c + 1] += start[c];
    std::copy(start, start + size, s.fillCursor.get());
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] >= 0) s.edgeTarget[s.fillCursor[classOf[a]]++] = classOf[first[a]];
}

// Step 3: a search over the class edges from u = 0, 1, 2, ... in order,
// never entering a class already reached, so each class is reached first
// from its smallest ancestor; every node takes its class's label.
void label_from_smallest_ancestor(std::size_t size, PropagationWorkspace &s, std::int32_t *labels) {
    const std::int32_t *classOf = s.classOf.get(), *start = s.edgeStart.get(), *targets = s.edgeTarget.get();
    std::int32_t *reached = s.reached.get(), *stack = s.stack.get();
    std::fill(reached, reached + size, 0);
    for (std::size_t u = 0; u < size; ++u) {
        const std::int32_t origin = classOf[u];
        if (reached[origin] != 0) continue;
        const std::int32_t label = static_cast<std::int32_t>(u + 1);
        reached[origin] = label;
        std::size_t depth = 0;
        stack[depth++] = origin;
        while (depth > 0) {
            const std::int32_t c = stack[--depth];
            for (std::int32_t e = start[c]; e < start[c + 1]; ++e) {
                const std::int32_t next = targets[e];
                if (reached[next] != 0) continue;
                reached[next] = label;
                // A class is pushed once, when it is first reached.
                QUORVEX_BOUND(depth < size);
                stack[depth++] = next;
            }
        }
    }
    for (std::size_t i = 0; i < size; ++i) labels[i] = reached[classOf[i]];
}

}  // namespace

void label_from_classes(std::size_t n, PropagationWorkspace &w, std::int32_t *labels) {
    build_class_edges(n, w);
    label_from_smallest_ancestor(n, w, labels);
}

}  // namespace quorvex::graph
