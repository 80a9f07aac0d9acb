// The clustering core against the plain transcription on a small input: the
// core draws each pass's pair directly and the transcription runs its loop
// of tries, so both are steered by the same chooser instead, and must offer
// the same candidates and make the same merges; the core's own checker must
// find its structures consistent before every pass.
#pragma once

#include "fuzz_support.h"

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/hclust.h"
#include "cluster/hclust_oracle.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::fuzz {

// One clustering call's input read from the fuzzer's bytes: up to 16 objects,
// a marker (NaN among them, which never matches), distances that may hold
// it, zero, negative and infinite values (mirrored when the bytes say so),
// and starting counts, which a call adds to.
class ClusteringInput {
public:
    explicit ClusteringInput(FuzzedDataProvider &in)
        : n(in.ConsumeIntegralInRange<std::int32_t>(-2, 16)),
          missing(in.ConsumeBool() ? -1.0 : pick_real(in)),
          nn(n > 0 ? static_cast<std::size_t>(n) : 0),
          distances(nn * nn),
          counts(Guarded<std::int32_t>::unwritten(nn)),
          before(nn) {
        const bool mirror = in.ConsumeBool();
        for (std::size_t a = 0; a < nn; ++a)
            for (std::size_t b = 0; b < nn; ++b)
                distances[a * nn + b] = (mirror && b < a) ? distances[b * nn + a]
                                        : a == b          ? 0.0
                                                          : pick_real(in, missing);
        distances_before = distances.bytes();
        for (std::size_t s = 0; s < nn; ++s) counts.set(s, before[s] = in.ConsumeIntegralInRange<std::int32_t>(0, 5));
    }

    // What the call added to the counts, after checking what every call
    // must leave true: the input unchanged, nothing written outside the
    // counts, none decreased, and every object in exactly one final cluster.
    std::vector<std::int32_t> added_by(const char *routine) const {
        const auto check = [routine](bool ok, const char *what) {
            if (!ok) require(false, (std::string(routine) + what).c_str());
        };
        check(distances.bytes() == distances_before, " changed distances");
        check(counts.guards_intact(), " wrote outside sizeCounts");
        std::vector<std::int32_t> added(nn);
        std::int64_t objects = 0;
        for (std::size_t s = 0; s < nn; ++s) {
            added[s] = counts.get(s) - before[s];
            check(added[s] >= 0, " decreased a count");
            objects += static_cast<std::int64_t>(added[s]) * static_cast<std::int64_t>(s + 1);
        }
        require(objects == static_cast<std::int64_t>(nn), "final clusters do not hold every object once");
        return added;
    }

    const std::int32_t n;
    const double missing;
    const std::size_t nn;
    Exact<double> distances;
    Guarded<std::int32_t> counts;

private:
    std::vector<std::int32_t> before;
    std::vector<unsigned char> distances_before;
};

inline void require_same_choices_as_oracle(const double *distances, std::int32_t n, double missing,
                                           std::uint32_t seed) {
    using cluster::Candidate;
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Pairs only: the transcription's weights take 32768 tests each.
    const auto chooser = [](cluster::DrawGenerator &gen, std::vector<std::vector<Candidate>> &offers) {
        return [&gen, &offers](const std::vector<Candidate> &offer) -> std::size_t {
            std::vector<Candidate> pairs = offer;
            for (Candidate &c : pairs) c.weight = -1;
            offers.push_back(pairs);
            return static_cast<std::size_t>(gen.next()) % offer.size();
        };
    };
    cluster::DrawGenerator core_gen(seed), oracle_gen(seed);
    std::vector<std::vector<Candidate>> core_offers, oracle_offers;
    std::vector<std::int32_t> core_counts(nn, 0), oracle_counts(nn, 0);
    std::vector<cluster::Merge> core_merges;
    std::int64_t faults = 0;
    cluster::Probe probe;
    probe.merges = &core_merges;
    probe.choose = chooser(core_gen, core_offers);
    probe.faults = &faults;
    require(cluster::rand_hclust(distances, n, missing, core_counts.data(), seed, probe),
            "seeded clustering found no scratch");
    std::vector<std::pair<std::int32_t, std::int32_t>> oracle_merges;
    oracle::rand_hclust(distances, n, missing, oracle_counts.data(), seed, &oracle_merges,
                        chooser(oracle_gen, oracle_offers), -1, false);
    require(faults == 0, "clustering core: its structures disagree with its distances");
    require(core_offers == oracle_offers, "clustering core: candidates differ from the oracle's");
    require(core_counts == oracle_counts, "clustering core: histogram differs from the oracle's");
    require(core_merges.size() == oracle_merges.size(), "clustering core: number of merges differs");
    for (std::size_t m = 0; m < core_merges.size(); ++m)
        require(core_merges[m].into == oracle_merges[m].first && core_merges[m].from == oracle_merges[m].second,
                "clustering core: a merge differs from the oracle's");
}

}  // namespace quorvex::fuzz
