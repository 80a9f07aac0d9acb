// rand_hclust on distance matrices holding the missing marker (NaN among the
// markers, which never matches), zero, negative and infinite distances. The
// export's draws depend on the calendar second, so its checks are the ones
// every draw must satisfy: the histogram added accounts for each object
// exactly once. On small inputs the core, steered by a chooser seeded from
// the input, must offer and merge as the plain transcription does.
#include "fuzz_support.h"

#include "quorvex.h"

#include <utility>

#include "fuzz_hclust_choices.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    ClusteringInput input(in);
    rand_hclust(input.distances.data(), &input.n, &input.missing, input.counts.data());
    input.added_by("rand_hclust");

    // The transcription rescores every pair in every pass; past a dozen
    // objects it would take most of the run.
    if (input.nn > 12) return 0;
    require_same_choices_as_oracle(input.distances.data(), input.n, input.missing, in.ConsumeIntegral<std::uint32_t>());
    return 0;
}
