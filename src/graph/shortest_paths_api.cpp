// C edge of the shortest paths.
#include "quorvex.h"

#include "graph/shortest_paths.h"
#include "scratch.h"

extern "C" {

QUORVEX_API void dijkstra(const double *weights, const int32_t *n, const int32_t *source, double *paths) noexcept {
    quorvex::run_at_edge([&] { quorvex::graph::dijkstra(weights, *n, *source, paths); });
}

}  // extern "C"
