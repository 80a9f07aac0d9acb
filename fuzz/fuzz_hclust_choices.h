// The clustering core against the plain transcription on a small input: the
// core draws each pass's pair directly and the transcription runs its loop
// of tries, so both are steered by the same chooser instead, and must offer
// the same candidates and make the same merges; the core's own checker must
// find its structures consistent before every pass.
#pragma once

#include "fuzz_support.h"

#include "cluster/draw_generator.h"
#include "cluster/hclust.h"
#include "cluster/hclust_oracle.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvex::fuzz {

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
