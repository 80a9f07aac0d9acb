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
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, 16);
    const double missing = in.ConsumeBool() ? -1.0 : pick_real(in);
    const bool mirror = in.ConsumeBool();
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;

    Exact<double> distances(nn * nn);
    for (std::size_t a = 0; a < nn; ++a)
        for (std::size_t b = 0; b < nn; ++b)
            distances[a * nn + b] = (mirror && b < a) ? distances[b * nn + a]
                                    : a == b           ? 0.0
                                                       : pick_real(in, missing);
    const auto distances_before = distances.bytes();

    auto counts = Guarded<std::int32_t>::unwritten(nn);
    std::vector<std::int32_t> before(nn);
    for (std::size_t s = 0; s < nn; ++s) counts.set(s, before[s] = in.ConsumeIntegralInRange<std::int32_t>(0, 5));

    rand_hclust(distances.data(), &n, &missing, counts.data());
    require(distances.bytes() == distances_before, "rand_hclust changed distances");
    require(counts.guards_intact(), "rand_hclust wrote outside sizeCounts");
    std::int64_t objects = 0;
    for (std::size_t s = 0; s < nn; ++s) {
        const std::int32_t added = counts.get(s) - before[s];
        require(added >= 0, "rand_hclust decreased a count");
        objects += static_cast<std::int64_t>(added) * static_cast<std::int64_t>(s + 1);
    }
    require(objects == static_cast<std::int64_t>(nn), "final clusters do not hold every object once");

    // The transcription rescores every pair in every pass; past a dozen
    // objects it would take most of the run.
    if (nn > 12) return 0;
    require_same_choices_as_oracle(distances.data(), n, missing, in.ConsumeIntegral<std::uint32_t>());
    return 0;
}
