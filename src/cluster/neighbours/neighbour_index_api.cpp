// C edge of the shared neighbour index: its size, its build (whole, or top
// levels and parts in calls of their own, then the seal) and the row range
// that reads it.
#include <algorithm>

#include "quorvex.h"

#include "cluster/neighbours/nearest_k.h"
#include "cluster/neighbours/neighbour_index.h"
#include "cluster/neighbours/neighbours.h"
#include "scratch.h"

namespace {

using namespace quorvex::cluster;

// Tests run in the order n, dim, kMax, and the first failure decides the status. kMax may reach n
// - 1: with n = 5 it may be 0 to 4, while n = 0 or 1 leaves only 0, because the bound is held at
// 0.
std::int32_t check_counts(std::int32_t n, std::int32_t dim, std::int32_t k_max) {
    if (n < 0) return QUORVEX_STATUS_NEGATIVE_N;
    if (dim < 1) return QUORVEX_STATUS_DIMENSION;
    if (k_max < 0 || k_max > std::max(n - 1, 0)) return QUORVEX_STATUS_NEIGHBOUR_COUNTS;
    return QUORVEX_STATUS_OK;
}

// The counts are settled first because n * dim is the length of the read. The product is formed in
// 64 bits: 100000 points of 30000 coordinates are 3e9 values, more than 32 bits hold.
std::int32_t check_cloud(const double *points, std::int32_t n, std::int32_t dim, std::int32_t k_max) {
    const std::int32_t code = check_counts(n, dim, k_max);
    if (code != QUORVEX_STATUS_OK) return code;
    if (!all_finite(points, std::int64_t{n} * dim)) return QUORVEX_STATUS_POINT_NOT_FINITE;
    return QUORVEX_STATUS_OK;
}

// On entry *parts is the number of parts wanted; on success it becomes the number left for
// build_part, or 0 when the index is already complete and sealed. A failure leaves it unchanged.
std::int32_t build(const double *points, std::int32_t n, std::int32_t dim, std::int32_t k_max, std::int32_t *parts,
                   double *index, double length) {
    std::int32_t code = check_cloud(points, n, dim, k_max);
    if (code != QUORVEX_STATUS_OK) return code;
    const IndexLayout layout = chosen_index_layout(n, dim, k_max);
    // Tested before the first write to the buffer. The comparison is exact, so a fractional or NaN
    // length fails as well.
    if (length != static_cast<double>(layout.length)) return QUORVEX_STATUS_INDEX_MISMATCH;
    // The wanted number is rounded up to a power of two within the tree's levels: 5 gives depth 3
    // and so 8 parts if the tree has three levels. A wanted number of 1 or less, or an index
    // without a tree, gives 0.
    const std::int64_t depth = index_part_depth(layout, *parts);
    build_index_top(points, layout, index, depth);
    // With parts outstanding the seal must wait, since the buffer's checksum covers the arrays
    // they still write.
    if (depth == 0) seal_index(points, layout, index);
    *parts = depth == 0 ? 0 : static_cast<std::int32_t>(std::int64_t{1} << depth);
    return QUORVEX_STATUS_OK;
}

// The depth of `parts` subtrees: 0 unless parts is a power of two 2^d with
// 1 <= d <= the tree's levels.
std::int64_t depth_of(std::int64_t parts, std::int64_t n) {
    const std::int64_t levels = kd_levels(n);
    for (std::int64_t d = 1; d <= levels; ++d)
        if (parts == (std::int64_t{1} << d)) return d;
    return 0;
}

// Takes no cloud: the subtree is built from what the top build left in the buffer.
std::int32_t build_part(std::int32_t n, std::int32_t dim, std::int32_t k_max, std::int32_t parts, std::int32_t part,
                        double *index, double length) {
    std::int32_t code = check_counts(n, dim, k_max);
    if (code != QUORVEX_STATUS_OK) return code;
    const std::int64_t depth = depth_of(parts, n);
    if (depth == 0 || part < 0 || part >= parts) return QUORVEX_STATUS_ROW_RANGE;
    IndexLayout layout{};
    code = check_index_header(n, dim, k_max, index, length, &layout);
    if (code != QUORVEX_STATUS_OK) return code;
    // An index without a tree has no subtrees to build.
    if (!layout.tree) return QUORVEX_STATUS_ROW_RANGE;
    std::int64_t begin = 0, end = 0;
    kd_part_range(n, depth, part, &begin, &end);
    // Only this part's slice of the order is checked here; whether all slices together form a
    // permutation is left to the seal.
    if (!positions_in_cloud(layout, index, begin, end)) return QUORVEX_STATUS_INDEX_CORRUPT;
    build_index_part(layout, index, depth, part);
    return QUORVEX_STATUS_OK;
}

std::int32_t seal(const double *points, std::int32_t n, std::int32_t dim, std::int32_t k_max, double *index,
                  double length) {
    std::int32_t code = check_cloud(points, n, dim, k_max);
    if (code != QUORVEX_STATUS_OK) return code;
    // One bit per point: n = 130 takes 3 words, and n = 0 still takes one. The words need no
    // clearing here because stored_permutation zeroes them.
    quorvex::Scratch<std::uint64_t> seen =
        quorvex::try_scratch_for_overwrite<std::uint64_t>(static_cast<std::size_t>(n / 64 + 1));
    if (!seen) return QUORVEX_STATUS_OUT_OF_MEMORY;
    IndexLayout layout{};
    code = check_index_header(n, dim, k_max, index, length, &layout);
    if (code != QUORVEX_STATUS_OK) return code;
    // The positions must be a permutation before the checksums vouch for
    // them.
    if (!stored_permutation(layout, index, seen.get())) return QUORVEX_STATUS_INDEX_CORRUPT;
    // Repeating the seal over unchanged data stores the same values.
    seal_index(points, layout, index);
    return QUORVEX_STATUS_OK;
}

}  // namespace

extern "C" {

// The length is written only on success, and build accepts it only for the same n, dim and kMax.
QUORVEX_API void estimK_RML_index_size(const int32_t *n, const int32_t *dim, const int32_t *kMax, double *length,
                                       int32_t *status) noexcept {
    const int32_t code = check_counts(*n, *dim, *kMax);
    if (code == QUORVEX_STATUS_OK) *length = static_cast<double>(chosen_index_layout(*n, *dim, *kMax).length);
    *status = code;
}

QUORVEX_API void estimK_RML_index_build(const double *points, const int32_t *n, const int32_t *dim, const int32_t *kMax,
                                        int32_t *parts, double *index, const double *length, int32_t *status) noexcept {
    // Remains the reported status if the body ends before assigning a code.
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] { code = build(points, *n, *dim, *kMax, parts, index, *length); });
    *status = code;
}

// Parts are numbered from 0 to one less than the count build returned, and each must be done
// before the seal.
QUORVEX_API void estimK_RML_index_part(const int32_t *n, const int32_t *dim, const int32_t *kMax, const int32_t *parts,
                                       const int32_t *part, double *index, const double *length,
                                       int32_t *status) noexcept {
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] { code = build_part(*n, *dim, *kMax, *parts, *part, index, *length); });
    *status = code;
}

QUORVEX_API void estimK_RML_index_seal(const double *points, const int32_t *n, const int32_t *dim, const int32_t *kMax,
                                       double *index, const double *length, int32_t *status) noexcept {
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] { code = seal(points, *n, *dim, *kMax, index, *length); });
    *status = code;
}

// With inIndexOrder zero, neighbours holds just the count rows asked for: with first = 10 and kMax
// = 8, point 12 starts at entry 16. Otherwise first and count are steps of the index's order, and
// each row goes to its point's place in the full table of n rows.
QUORVEX_API void estimK_RML_index_rows(const double *points, const double *weights, const int32_t *n,
                                       const int32_t *dim, const int32_t *kMin, const int32_t *kMax,
                                       const double *angleLimit, const double *index, const double *length,
                                       const int32_t *first, const int32_t *count, const int32_t *inIndexOrder,
                                       int32_t *neighbours, int32_t *status) noexcept {
    int32_t code = QUORVEX_STATUS_OUT_OF_MEMORY;
    quorvex::run_at_edge([&] {
        code = index_neighbour_rows(points, weights, *n, *dim, *kMin, *kMax, *angleLimit, index, *length, *first,
                                    *count, *inIndexOrder != 0, neighbours);
    });
    *status = code;
}

}  // extern "C"
