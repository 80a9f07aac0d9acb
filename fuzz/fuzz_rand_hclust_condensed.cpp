// rand_hclust_condensed against rand_hclust_seeded on the symmetric square
// matrix of the same pairs, with a diagonal of the input's choosing: the
// same histogram, bit for bit, and the core's merges the same from either
// form, for distances that hold the marker (NaN among the markers, which
// never matches), ties, zero, negative and infinite values. The pairs come
// from a palette that the bytes fill, spread by a generator that they seed,
// so that large inputs need few bytes. A negative n gets its status and
// nothing else. Built with QUORVEX_FUZZ_LARGE, n reaches past the size at
// which the scratch takes huge pages (n x n doubles of a megabyte).
#include "fuzz_support.h"

#include "quorvex.h"

#include <cstring>
#include <random>
#include <vector>

#include "cluster/hclust/hclust.h"
#include "fuzz_hclust_choices.h"

using namespace quorvex::fuzz;

namespace {

constexpr std::int32_t kLargestN = sized(24, 640);

std::vector<quorvex::cluster::Merge> core_merges(const quorvex::cluster::Distances &form, double missing,
                                                 std::int32_t seed, std::vector<std::int32_t> &counts) {
    std::vector<quorvex::cluster::Merge> merges;
    quorvex::cluster::Probe probe;
    probe.merges = &merges;
    require(quorvex::cluster::rand_hclust(form, missing, counts.data(), static_cast<std::uint32_t>(seed), probe),
            "the core found no scratch");
    return merges;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, kLargestN);
    const double missing = in.ConsumeBool() ? -1.0 : pick_real(in);
    const std::int32_t seed = in.ConsumeIntegral<std::int32_t>();
    if (n < 0) {
        Guarded<std::int32_t> counts(4, 5);
        std::int32_t status = -1;
        rand_hclust_condensed(nullptr, &n, &missing, counts.data(), &seed, &status);
        require(status == QUORVEX_STATUS_NEGATIVE_N, "a negative n gave another status");
        require(counts.values() == std::vector<std::int32_t>(4, 5) && counts.guards_intact(),
                "a refused call wrote its counts");
        return 0;
    }
    std::vector<double> palette(in.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (double &v : palette) v = pick_real(in, missing);
    std::mt19937_64 spread(in.ConsumeIntegral<std::uint64_t>());
    const auto pick = [&] { return palette[spread() % palette.size()]; };
    const auto nn = static_cast<std::size_t>(n);
    std::vector<double> pairs, square(nn * nn);
    pairs.reserve(nn * (nn - (nn > 0)) / 2);
    for (std::size_t a = 0; a < nn; ++a) {
        square[a * nn + a] = in.ConsumeBool() ? pick_real(in) : 0.0;
        for (std::size_t b = a + 1; b < nn; ++b) {
            pairs.push_back(pick());
            square[a * nn + b] = square[b * nn + a] = pairs.back();
        }
    }
    const auto before = std::vector<double>(pairs);

    Guarded<std::int32_t> condensed(nn, 2), seeded(nn, 2);
    std::int32_t status = -1;
    rand_hclust_condensed(pairs.empty() ? nullptr : pairs.data(), &n, &missing, condensed.data(), &seed, &status);
    require(status == QUORVEX_STATUS_OK, "rand_hclust_condensed refused a valid call");
    require(pairs.empty() || std::memcmp(before.data(), pairs.data(), pairs.size() * sizeof(double)) == 0,
            "rand_hclust_condensed changed its distances");
    rand_hclust_seeded(square.data(), &n, &missing, seeded.data(), &seed);
    require(condensed.guards_intact(), "rand_hclust_condensed wrote outside sizeCounts");
    require(condensed.values() == seeded.values(), "the condensed and the square export disagree");

    std::vector<std::int32_t> from_pairs(nn, 0), from_square(nn, 0);
    const auto merges_pairs =
        core_merges(quorvex::cluster::Distances::condensed(pairs.data(), n), missing, seed, from_pairs);
    const auto merges_square =
        core_merges(quorvex::cluster::Distances::square(square.data(), n), missing, seed, from_square);
    require(merges_pairs == merges_square, "the core merged otherwise from the condensed form");

    // The transcription rescores every pair in every pass; past a dozen
    // objects it would take most of the run.
    if (nn <= 12) require_same_choices_as_oracle(square.data(), n, missing, static_cast<std::uint32_t>(seed));
    return 0;
}
