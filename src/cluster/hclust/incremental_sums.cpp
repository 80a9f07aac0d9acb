#include "cluster/hclust/incremental_sums.h"

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/score_groups.h"

#include <bit>
#include <limits>

namespace quorvex::cluster {

bool IncrementalSums::init(const Distances &distances, double missing) {
    const std::size_t words = static_cast<std::size_t>(slots_.count()) / 64 + 1;
    exact_ = try_scratch<std::uint64_t>(words);
    open_ = try_scratch<std::int32_t>(static_cast<std::size_t>(storage_.n()));
    if (!exact_ || !open_) return false;
    choose_path(distances, missing);
    start_merge(0);
    return !marks_failed_;
}

namespace {

// Whether the n x n matrix equals its transpose bit for bit, compared in
// tiles so that the mirrored reads stay in cache.
bool bit_symmetric(const double *distances, std::size_t n) {
    constexpr std::size_t kTile = 32;
    for (std::size_t a0 = 0; a0 < n; a0 += kTile)
        for (std::size_t b0 = a0; b0 < n; b0 += kTile) {
            std::uint64_t differ = 0;
            for (std::size_t a = a0; a < std::min(n, a0 + kTile); ++a)
                for (std::size_t b = std::max(a + 1, b0); b < std::min(n, b0 + kTile); ++b)
                    differ |= std::bit_cast<std::uint64_t>(distances[a * n + b]) ^
                              std::bit_cast<std::uint64_t>(distances[b * n + a]);
            if (differ != 0) return false;
        }
    return true;
}

// Integers below 2^52 in magnitude, and sums of them that stay there, are
// doubles exactly, so integer sums below it need no rounding bound.
constexpr double kExactIntegers = 0x1p52;

// Incremental sums are taken only when the largest distance lies within
// 2^-900 .. 2^900: with n*n < 2^31 a stored sum, its bound's products and
// the score's inverse then stay far from overflow and from the subnormals,
// where the rounding bound would not hold.
constexpr double kSmallestMagnitude = 0x1p-900;
constexpr double kLargestMagnitude = 0x1p900;

// t is an integer below kExactIntegers in magnitude (NaN is not).
bool small_integer(double t) {
    if (!(std::fabs(t) < kExactIntegers)) return false;
    return static_cast<double>(static_cast<std::int64_t>(t)) == t;
}

}  // namespace

// Incremental sums need a matrix symmetric bit for bit (so that W stays
// symmetric under the merges) whose distances, markers aside, are finite
// and of moderate size (so that no sum overflows and the bound holds
// without underflow). Integer distances whose sums stay below 2^53 are
// added exactly: their bound is 0.
void IncrementalSums::choose_path(const Distances &distances, double missing) {
    const auto n = static_cast<std::size_t>(storage_.n());
    if (!distances.is_condensed() && !bit_symmetric(distances.data(), n)) return;
    RowFacts facts;
    for (std::size_t a = 0; a < n; ++a)
        scan_row(static_cast<std::int64_t>(a), distances.upper(static_cast<std::int64_t>(a)), missing, facts);
    integer_ = facts.integers && facts.largest * static_cast<double>(n) * static_cast<double>(n) <= kExactIntegers;
    on_ = facts.finite && (integer_ || (facts.largest >= kSmallestMagnitude && facts.largest <= kLargestMagnitude));
    largest_ = facts.largest;
    markers_ = facts.markers;
}

// The pairs (a, b > a) of row a (row[b - a - 1]), in slot order, a bit word of markers at a
// time: a branch on each marker would often be mispredicted. The largest
// size is kept as the bits of |d|, whose order as integers is that of the
// sizes, with inf and NaN above every finite one.
void IncrementalSums::scan_row(std::int64_t a, const double *row, double missing, RowFacts &facts) {
    constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
    constexpr std::uint64_t kInfinity = 0x7FF0000000000000;
    const std::int64_t n = storage_.n();
    auto slot = static_cast<std::uint64_t>(slots_.row_start(a));
    std::uint64_t largest = std::bit_cast<std::uint64_t>(facts.largest), markers = 0;
    bool integers = facts.integers;
    for (std::int64_t b = a + 1; b < n;) {
        const std::int64_t end = std::min(n, b + static_cast<std::int64_t>(64 - slot % 64));
        std::uint64_t word = 0;
        for (std::int64_t c = b; c < end; ++c) {
            const double t = row[c - a - 1];
            const bool marker = t == missing;
            word |= static_cast<std::uint64_t>(marker) << ((slot + static_cast<std::uint64_t>(c - b)) % 64);
            const std::uint64_t size =
                std::bit_cast<std::uint64_t>(t) & kMagnitude & (static_cast<std::uint64_t>(marker) - 1);
            largest = size > largest ? size : largest;
            if (integers) integers = small_integer(marker ? 0.0 : t);
        }
        if (word != 0) {
            if (!marked_) marked_ = try_scratch<std::uint64_t>(static_cast<std::size_t>(slots_.count()) / 64 + 1);
            if (!marked_) {
                marks_failed_ = true;
                return;
            }
            marked_[static_cast<std::size_t>(slot / 64)] |= word;
        }
        markers |= word;
        slot += static_cast<std::uint64_t>(end - b);
        b = end;
    }
    facts.finite = largest < kInfinity;
    facts.integers = integers;
    facts.markers |= markers != 0;
    facts.largest = std::bit_cast<double>(largest);
}

double IncrementalSums::exact_sum(std::int64_t e, std::int64_t f) const {
    double sum = 0.0;
    clusters_.for_members(e, [&](std::int32_t a) {
        clusters_.for_members(f, [&](std::int32_t b) { sum += storage_.symmetric_w(a, b); });
    });
    return sum;
}

void IncrementalSums::make_exact(std::int64_t e, std::int64_t f) {
    storage_.pair_to_write(e, f) = exact_sum(e, f);
    put_bit(exact_, slots_.slot(e, f), true);
    work_ += static_cast<std::int64_t>(clusters_.size(e)) * clusters_.size(f);
}

double IncrementalSums::classify(std::int64_t e, std::int64_t f) {
    if (marked_slot(slots_.slot(e, f))) return 0.0;
    if (clusters_.size(e) == 1 && clusters_.size(f) == 1) {
        const double s = score_of(0.0 + storage_.pair(e, f), e, f);
        return s > 0.0 ? s : 0.0;
    }
    double lo = 0.0, hi = 0.0;
    score_range(e, f, lo, hi);
    if (lo > hi || (hi > 0.0 && ScoreGroups::group_of(lo) != ScoreGroups::group_of(hi))) {
        make_exact(e, f);
        score_range(e, f, lo, hi);
    }
    return hi > 0.0 ? hi : 0.0;
}

// The range's two weights settle most draws; the others make the sum exact.
bool IncrementalSums::accepts(std::int64_t g, std::int64_t f, std::int32_t r, double best) {
    if (!on_) return r < acceptance_weight(storage_.score(g, f), best);
    double lo = 0.0, hi = 0.0;
    score_range(g, f, lo, hi);
    if (r < acceptance_weight(lo, best)) return true;
    if (r >= acceptance_weight(std::min(hi, best), best)) return false;
    make_exact(g, f);
    score_range(g, f, lo, hi);
    return r < acceptance_weight(lo, best);
}

double IncrementalSums::exact_score(std::int64_t e, std::int64_t f) const {
    if (!on_) return storage_.score(e, f);
    if (marked_slot(slots_.slot(e, f))) return 0.0;
    return score_of(sum_exact(e, f) ? 0.0 + storage_.pair(e, f) : exact_sum(e, f), e, f);
}

// Whether the pair of g and h is marked, from where the pairs of h
// with g and with f kept it (in the symmetric layout no merge moves them),
// without a branch on it: while the pairs meet markers that is a coin
// toss.
[[gnu::always_inline]] inline bool IncrementalSums::update_marked(const PairSlots::Rows &rows, std::int64_t h) {
    const PairSlots::Two at = slots_.slots_with(rows, h);
    const bool with_g = bit(marked_, at.with_g), with_f = bit(marked_, at.with_f);
    const bool marked = with_g | with_f;
    marked_[static_cast<std::size_t>(at.with_g) / 64] |= static_cast<std::uint64_t>(marked)
                                                         << (static_cast<std::size_t>(at.with_g) % 64);
    return marked;
}

// The pair's new sum, from the sums of h's pairs with g and with f, which
// no merge moved in the symmetric layout (the compact one moves it to the
// merged cluster's keeper); it is no longer exact.
[[gnu::always_inline]] inline double IncrementalSums::update_sum(const PairSlots::Rows &rows, std::int64_t h) {
    const PairSlots::Two at = slots_.slots_with(rows, h);
    put_bit(exact_, at.with_g, false);
    const double *row_change = storage_.row_change();
    double change = 0.0;
    clusters_.for_members(h, [&](std::int32_t b) { change += row_change[b]; });
    if (storage_.compact()) {
        const double before = storage_.sum_before_with_g(h, at.with_g) + storage_.sum_before_with_f(h, at.with_f);
        double &merged = storage_.merged_sum(h);
        merged = before + change;
        return merged;
    }
    double &sum = storage_.symmetric_pair(at.with_g);
    sum = (sum + storage_.symmetric_pair(at.with_f)) + change;
    return sum;
}

// As classify(e, k), knowing that the pair is not marked, that its sum is
// not exact unless all sums are, and that g is no singleton; g's bounds
// are tabulated.
[[gnu::always_inline]] inline double IncrementalSums::updated_value(std::int64_t g, std::int64_t h, double t) {
    const std::int64_t e = std::min(g, h), k = std::max(g, h);
    if (integer_) {
        const double s = score_of(0.0 + t, e, k);
        return s > 0.0 ? s : 0.0;
    }
    return inexact_value(e, k, t, widened_part_with(g, h));
}

// Walks over the partners: the first reads the sums, the second classifies
// the new ones, so that neither waits on the other's latency (the
// divisions of one pair, the loads of the next). The sums lie in cells that
// the merge of W has just walked. With markers about, a walk before them
// finds the marked pairs and lists the others, so that no walk
// branches on a marker. In the compact layout row g is written between the
// two walks, once no old sum is left to read.
void IncrementalSums::update(std::int64_t g, std::int64_t f, const std::int32_t *active, std::int32_t count,
                             double *value) {
    const PairSlots::Rows rows = slots_.rows(g, f);
    std::int32_t *open = open_.get();
    std::int32_t opened = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t h = active[i];
        if (h == g) continue;
        open[opened++] = static_cast<std::int32_t>(h);
    }
    if (markers_) {
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < opened; ++i) {
            const std::int32_t h = open[i];
            value[h] = 0.0;
            open[kept] = h;
            kept += static_cast<std::int32_t>(!update_marked(rows, h));
        }
        opened = kept;
    }
    for (std::int32_t i = 0; i < opened; ++i) value[open[i]] = update_sum(rows, open[i]);
    // The classification may make sums exact, which read W as merged.
    storage_.finish_merge(g);
    tabulate_parts(g);
    for (std::int32_t i = 0; i < opened; ++i) value[open[i]] = updated_value(g, open[i], value[open[i]]);
}

// classify(e, f) for a pair whose stored sum t is not exact, the common
// case after a merge, mostly without the lower end of the score's range:
// the upper end hi = score_of(sum_lo) is needed anyway, and when
// sum_hi <= m 2^-p, with 2^p <= hi < 2^(p+1) the binade of a normal hi,
// the lower end shares hi's group. For then sum_hi / m <= 2^-p in reals,
// so fl(sum_hi / m) <= 2^-p (2^-p is a double, rounding is monotone), its
// inverse is >= 2^p and so is its rounding; and lo <= hi < 2^(p+1). The
// bound m 2^-p is exact: m is an integer below 2^31 and 2^-p stays far from
// the ends of the range for the exponents allowed. When the test fails,
// classify decides as always; either way the decision is classify's.
double IncrementalSums::inexact_value(std::int64_t e, std::int64_t f, double t, double part) {
    const std::int32_t m = clusters_.size(e) * clusters_.size(f);
    const double bound = part + std::fabs(t) * 0x1p-51;
    const double sum_lo = t - bound;
    const double sum_hi = t + bound;
    if (sum_hi < 0.0) return 0.0;
    if (sum_lo > 0.0) {
        const double hi = mean_score(sum_lo, m);
        const auto field = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(hi) >> 52);  // hi > 0
        // A field of 64 .. kLargeField keeps 2^-p a normal double.
        if (field >= 64 && field <= ScoreGroups::kLargeField) {
            const double inverse_power =
                std::bit_cast<double>(static_cast<std::uint64_t>(ScoreGroups::kInverseFields - field) << 52);
            if (sum_hi <= static_cast<double>(m) * inverse_power) return hi;
        }
    }
    return classify(e, f);
}

}  // namespace quorvex::cluster
