// rand_hclust_seeded on distance matrices holding the missing marker (NaN
// among the markers, which never matches), zero, negative and infinite
// distances, with a seed from the input (any int32): the histogram added
// accounts for each object exactly once, the same seed gives the same bytes
// again, and so does the form with a status; the run is the core's run of
// the same seed bit for bit. On small inputs the core, steered by a chooser,
// offers and merges as the plain transcription does.
#include "fuzz_support.h"

#include "quorvex.h"

#include <utility>

#include "cluster/hclust/hclust.h"
#include "fuzz_hclust_choices.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    ClusteringInput input(in);
    const std::int32_t seed = in.ConsumeIntegral<std::int32_t>();
    const std::int32_t n = input.n;
    const double missing = input.missing;
    const double *distances = input.distances.data();
    const std::size_t nn = input.nn;
    rand_hclust_seeded(distances, &n, &missing, input.counts.data(), &seed);
    const std::vector<std::int32_t> added = input.added_by("rand_hclust_seeded");

    std::vector<std::int32_t> again(nn, 0), core_counts(nn, 0);
    rand_hclust_seeded(distances, &n, &missing, again.data(), &seed);
    require(again == added, "the same seed gave another histogram");
    std::vector<std::int32_t> with_status(nn, 0);
    std::int32_t status = -1;
    rand_hclust_seeded_status(distances, &n, &missing, with_status.data(), &seed, &status);
    const std::int32_t expected = n < 0 ? QUORVEX_STATUS_NEGATIVE_N : QUORVEX_STATUS_OK;
    require(status == expected && with_status == added, "the status form gave another histogram or status");
    std::vector<quorvex::cluster::Merge> core_merges;
    require(quorvex::cluster::rand_hclust(distances, n, missing, core_counts.data(), static_cast<std::uint32_t>(seed),
                                          &core_merges),
            "seeded clustering found no scratch");
    require(core_counts == added, "the export's run is not the core's run of the same seed");

    // The transcription rescores every pair in every pass; past a dozen
    // objects it would take most of the run.
    if (nn > 12) return 0;
    require_same_choices_as_oracle(distances, n, missing, static_cast<std::uint32_t>(seed));
    return 0;
}
