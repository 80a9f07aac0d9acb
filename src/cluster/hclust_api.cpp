// C edge of the randomised clustering.
#include "quorvex.h"

#include "cluster/draw_generator.h"
#include "cluster/hclust.h"
#include "scratch.h"

extern "C" {

// Forwards the caller's arrays with a fresh clock seed, so two calls on equal input may fill
// sizeCounts differently.
QUORVEX_API void rand_hclust(const double *distances, const int32_t *n, const double *missing,
                             int32_t *sizeCounts) noexcept {
    // An exception escaping this noexcept function would terminate the process.
    quorvex::run_at_edge([&] {
        quorvex::cluster::rand_hclust(distances, *n, *missing, sizeCounts, quorvex::cluster::seed_from_clock());
    });
}

}  // extern "C"
