/*
 * Routes dense component labelling to one of two methods.
 */
#include "graph/components.h"

namespace quorvex::graph {

bool get_connex(const double *adjacency, std::int32_t n, std::int32_t symmetric, std::int32_t *labels) {
    // The flag alone decides; adjacency is not inspected for symmetry here.
    return symmetric != 0 ? weak_connex_sym(adjacency, n, labels) : weak_connex_assym(adjacency, n, labels);
}

}  // namespace quorvex::graph
