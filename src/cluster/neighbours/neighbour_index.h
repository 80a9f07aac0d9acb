// The spatial index of a cloud in a buffer of doubles that a host owns: a
// header of whole numbers, then, when the tree serves the cloud, the k-d
// tree's arrays. Nothing in it is a pointer, so a copy of the buffer in
// another process reads the same.
#pragma once

#include <cstdint>

#include "cluster/neighbours/kd_tree.h"

namespace quorvex::cluster {

struct IndexLayout {
    std::int64_t n, dim, k_max;
    bool tree;
    std::int64_t levels, nodes;
    std::int64_t length;  // in doubles, header included
};

// The fixed header's doubles; the tree's arrays follow.
constexpr std::int64_t kIndexHeader = 16;

IndexLayout index_layout(std::int64_t n, std::int64_t dim, std::int64_t k_max, bool tree);
// The layout of the method chosen as estimK_RML chooses it.
IndexLayout chosen_index_layout(std::int64_t n, std::int64_t dim, std::int64_t k_max);

KdTreeView index_tree(const IndexLayout &layout, const double *buffer);

// Writes the header (checksums 0) and the tree's arrays down to depth
// `depth`, all of it when depth is 0; the 2^depth subtrees below are left
// to build_index_part. Finite coordinates only.
void build_index_top(const double *points, const IndexLayout &layout, double *buffer, std::int64_t depth);
void build_index_part(const IndexLayout &layout, double *buffer, std::int64_t depth, std::int64_t part);
// The depth that gives at least `wanted` parts (at most the tree's levels).
std::int64_t index_part_depth(const IndexLayout &layout, std::int64_t wanted);
// Records the checksums of the cloud and of the buffer; the last step of a
// build.
void seal_index(const double *points, const IndexLayout &layout, double *buffer);

// The checks of every call that reads a buffer, before anything else of it
// is read: the header's fields against the call's n, dim and kMax and
// against each other (and `length`, the host's length of the buffer); with
// `sealed`, also every stored position within the cloud and all of them a
// permutation (`seen` as for stored_permutation), then the buffer's
// checksum and that of the cloud. QUORVEX_STATUS_OK,
// QUORVEX_STATUS_INDEX_MISMATCH or QUORVEX_STATUS_INDEX_CORRUPT; on OK
// *layout is the buffer's.
std::int32_t check_index_header(std::int64_t n, std::int64_t dim, std::int64_t k_max, const double *buffer,
                                double length, IndexLayout *layout);
std::int32_t check_sealed_index(const double *points, const IndexLayout &layout, const double *buffer,
                                std::uint64_t *seen);
// The positions [begin, end) of the tree order: whole numbers in 0 .. n-1.
bool positions_in_cloud(const IndexLayout &layout, const double *buffer, std::int64_t begin, std::int64_t end);
// Every position in the cloud and each point once (`seen`: n / 64 + 1
// words, overwritten); true for the scan, which stores none.
bool stored_permutation(const IndexLayout &layout, const double *buffer, std::uint64_t *seen);

}  // namespace quorvex::cluster
