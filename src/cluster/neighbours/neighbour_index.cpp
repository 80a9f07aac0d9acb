#include "cluster/neighbours/neighbour_index.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "quorvex.h"

#include "cluster/neighbours/candidate_search.h"

namespace quorvex::cluster {

namespace {

// The header's fields, each a whole number stored as a double. The two
// checksums are 64-bit values kept as two 32-bit halves, so that no field
// is ever a NaN whose bits a host might change.
enum Field : std::int64_t {
    kMagic,
    kFormat,
    kMajor,
    kMinor,
    kPatch,
    kPoints,
    kDims,
    kKMax,
    kTreeFlag,
    kLeaf,
    kLevels,
    kLength,
    kCloudLow,
    kCloudHigh,
    kBufferLow,
    kBufferHigh,
};
static_assert(kBufferHigh + 1 == kIndexHeader);

constexpr double kMagicValue = 1366777427.0;  // "QVNS" as a 32-bit number
constexpr double kFormatValue = 1.0;

// A bijection of 64-bit words whose every output bit depends on every input
// bit (the finaliser of SplitMix64).
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Fletcher's sums over the 64-bit words, in four lanes so that they
// vectorise: a change of one word changes its lane's first sum, and two
// changes that cancel there change the second sum by their distance. The
// sums are mixed one after the other, so that changes in two of them cannot
// cancel.
std::uint64_t checksum(const double *values, std::int64_t count, std::uint64_t seed) {
    std::uint64_t a[4] = {seed, seed, seed, seed}, b[4] = {0, 0, 0, 0};
    std::int64_t at = 0;
    for (; at + 4 <= count; at += 4)
        for (int l = 0; l < 4; ++l) {
            a[l] += std::bit_cast<std::uint64_t>(values[at + l]);
            b[l] += a[l];
        }
    for (int l = 0; at < count; ++at, ++l) {
        a[l] += std::bit_cast<std::uint64_t>(values[at]);
        b[l] += a[l];
    }
    std::uint64_t h = mix(seed ^ static_cast<std::uint64_t>(count));
    for (int l = 0; l < 4; ++l) {
        h = mix(h ^ a[l]);
        h = mix(h ^ b[l]);
    }
    return h;
}

std::uint64_t cloud_checksum(const double *points, const IndexLayout &layout) {
    return checksum(points, layout.n * layout.dim, 0x636C6F7564ULL);
}

// Every double but the buffer checksum's own two.
std::uint64_t buffer_checksum(const double *buffer, const IndexLayout &layout) {
    const std::uint64_t head = checksum(buffer, kBufferLow, 0x627566666572ULL);
    return checksum(buffer + kIndexHeader, layout.length - kIndexHeader, head);
}

void store_sum(double *buffer, std::int64_t low, std::uint64_t sum) {
    buffer[low] = static_cast<double>(sum & 0xFFFFFFFFULL);
    buffer[low + 1] = static_cast<double>(sum >> 32);
}

bool sum_is(const double *buffer, std::int64_t low, std::uint64_t sum) {
    return buffer[low] == static_cast<double>(sum & 0xFFFFFFFFULL) && buffer[low + 1] == static_cast<double>(sum >> 32);
}

KdArrays<double> tree_arrays(const IndexLayout &layout, double *buffer) {
    double *order = buffer + kIndexHeader;
    double *coords = order + layout.n;
    double *low = coords + layout.n * layout.dim;
    double *high = low + layout.nodes * layout.dim;
    return {order, coords, low, high};
}

}  // namespace

IndexLayout index_layout(std::int64_t n, std::int64_t dim, std::int64_t k_max, bool tree) {
    IndexLayout layout{n, dim, k_max, tree, 0, 0, kIndexHeader};
    if (tree) {
        layout.levels = kd_levels(n);
        layout.nodes = kd_node_count(n);
        layout.length += n + n * dim + 2 * layout.nodes * dim;
    }
    return layout;
}

IndexLayout chosen_index_layout(std::int64_t n, std::int64_t dim, std::int64_t k_max) {
    return index_layout(n, dim, k_max, tree_pays(n, dim, std::min(k_max, n - 1)));
}

KdTreeView index_tree(const IndexLayout &layout, const double *buffer) {
    const KdArrays<double> t = tree_arrays(layout, const_cast<double *>(buffer));
    return {t.order, t.coords, t.low, t.high};
}

void build_index_top(const double *points, const IndexLayout &layout, double *buffer, std::int64_t depth) {
    const double header[kIndexHeader] = {kMagicValue,
                                         kFormatValue,
                                         QUORVEX_VERSION_MAJOR,
                                         QUORVEX_VERSION_MINOR,
                                         QUORVEX_VERSION_PATCH,
                                         static_cast<double>(layout.n),
                                         static_cast<double>(layout.dim),
                                         static_cast<double>(layout.k_max),
                                         layout.tree ? 1.0 : 0.0,
                                         static_cast<double>(kLeafSize),
                                         static_cast<double>(layout.levels),
                                         static_cast<double>(layout.length),
                                         0.0,
                                         0.0,
                                         0.0,
                                         0.0};
    std::copy_n(header, kIndexHeader, buffer);
    if (!layout.tree) return;
    const KdArrays<double> tree = tree_arrays(layout, buffer);
    // Slots of nodes that do not exist are never read; zeros make the
    // buffer the same whatever it held before.
    std::fill(tree.low, tree.low + 2 * layout.nodes * layout.dim, 0.0);
    kd_build_top(points, layout.n, layout.dim, tree, depth == 0 ? -1 : depth);
}

void build_index_part(const IndexLayout &layout, double *buffer, std::int64_t depth, std::int64_t part) {
    if (layout.tree) kd_build_part(layout.n, layout.dim, tree_arrays(layout, buffer), depth, part);
}

std::int64_t index_part_depth(const IndexLayout &layout, std::int64_t wanted) {
    std::int64_t depth = 0;
    while (depth < layout.levels && (std::int64_t{1} << depth) < wanted) ++depth;
    return layout.tree ? depth : 0;
}

void seal_index(const double *points, const IndexLayout &layout, double *buffer) {
    store_sum(buffer, kCloudLow, cloud_checksum(points, layout));
    store_sum(buffer, kBufferLow, buffer_checksum(buffer, layout));
}

std::int32_t check_index_header(std::int64_t n, std::int64_t dim, std::int64_t k_max, const double *buffer,
                                double length, IndexLayout *layout) {
    // The length first: no field is read beyond what the host says it holds.
    if (!(length >= static_cast<double>(kIndexHeader) && length <= 0x1p53 && length == std::floor(length)))
        return QUORVEX_STATUS_INDEX_CORRUPT;
    if (buffer[kMagic] != kMagicValue || buffer[kFormat] != kFormatValue) return QUORVEX_STATUS_INDEX_CORRUPT;
    if (buffer[kMajor] != QUORVEX_VERSION_MAJOR || buffer[kMinor] != QUORVEX_VERSION_MINOR ||
        buffer[kPatch] != QUORVEX_VERSION_PATCH)
        return QUORVEX_STATUS_INDEX_MISMATCH;
    if (buffer[kPoints] != static_cast<double>(n) || buffer[kDims] != static_cast<double>(dim) ||
        buffer[kKMax] != static_cast<double>(k_max))
        return QUORVEX_STATUS_INDEX_MISMATCH;
    const double flag = buffer[kTreeFlag];
    if (!(flag == 0.0 || flag == 1.0) || buffer[kLeaf] != static_cast<double>(kLeafSize))
        return QUORVEX_STATUS_INDEX_CORRUPT;
    const IndexLayout expected = index_layout(n, dim, k_max, flag == 1.0);
    if (buffer[kLevels] != static_cast<double>(expected.levels) ||
        buffer[kLength] != static_cast<double>(expected.length) || length != static_cast<double>(expected.length))
        return QUORVEX_STATUS_INDEX_CORRUPT;
    *layout = expected;
    return QUORVEX_STATUS_OK;
}

bool positions_in_cloud(const IndexLayout &layout, const double *buffer, std::int64_t begin, std::int64_t end) {
    if (!layout.tree) return true;
    const double *order = buffer + kIndexHeader;
    const double last = static_cast<double>(layout.n - 1);
    for (std::int64_t pos = begin; pos < end; ++pos) {
        const double p = order[pos];
        // NaN fails the first test.
        if (!(p >= 0.0 && p <= last) || p != std::floor(p)) return false;
    }
    return true;
}

bool stored_permutation(const IndexLayout &layout, const double *buffer, std::uint64_t *seen) {
    if (!layout.tree) return true;
    if (!positions_in_cloud(layout, buffer, 0, layout.n)) return false;
    std::fill(seen, seen + layout.n / 64 + 1, 0);
    const double *order = buffer + kIndexHeader;
    for (std::int64_t pos = 0; pos < layout.n; ++pos) {
        const auto p = static_cast<std::int64_t>(order[pos]);
        const std::uint64_t bit = std::uint64_t{1} << (p % 64);
        if (seen[p / 64] & bit) return false;
        seen[p / 64] |= bit;
    }
    return true;
}

std::int32_t check_sealed_index(const double *points, const IndexLayout &layout, const double *buffer,
                                std::uint64_t *seen) {
    if (!stored_permutation(layout, buffer, seen)) return QUORVEX_STATUS_INDEX_CORRUPT;
    if (!sum_is(buffer, kBufferLow, buffer_checksum(buffer, layout))) return QUORVEX_STATUS_INDEX_CORRUPT;
    if (!sum_is(buffer, kCloudLow, cloud_checksum(points, layout))) return QUORVEX_STATUS_INDEX_MISMATCH;
    return QUORVEX_STATUS_OK;
}

}  // namespace quorvex::cluster
