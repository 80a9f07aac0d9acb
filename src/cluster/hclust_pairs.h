// Pair slots of the randomised clustering and the two indexes over them: the
// candidate set (count and k-th candidate) and the maximum score. A slot is a
// pair of points e < f numbered in double-loop order (e ascending, then f), so
// the candidates of the active clusters, read in slot order, come in the
// order in which a full scan of the active pairs would list them.
#pragma once

#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

class PairSlots {
public:
    explicit PairSlots(std::int64_t n) : n_(n) {}

    std::int64_t count() const { return n_ * (n_ - 1) / 2; }
    std::int64_t row_start(std::int64_t e) const { return e * (2 * n_ - e - 1) / 2; }
    std::int64_t slot(std::int64_t e, std::int64_t f) const { return row_start(e) + (f - e - 1); }

    // The pair (e, f) of a slot.
    void pair(std::int64_t slot, std::int64_t &e, std::int64_t &f) const {
        std::int64_t lo = 0, hi = n_ - 2;  // last row whose start is <= slot
        while (lo < hi) {
            const std::int64_t mid = (lo + hi + 1) / 2;
            if (row_start(mid) <= slot) lo = mid; else hi = mid - 1;
        }
        e = lo;
        f = slot - row_start(lo) + lo + 1;
    }

private:
    std::int64_t n_;
};

// One bit per slot and the number of candidates in each row (the slots of
// one lower cluster e). A try finds its candidate's row from the row counts
// first and scans that row's bits only when the row's bound lets the
// candidate pass, which most tries do not.
class CandidateSet {
public:
    bool init(std::int64_t n, std::int64_t slots) {
        words_ = static_cast<std::size_t>((slots + 63) / 64);
        bits_ = try_scratch<std::uint64_t>(words_ + 1);
        row_count_ = try_scratch<std::int32_t>(static_cast<std::size_t>(n));
        return bits_ && row_count_;
    }

    std::int64_t count() const { return total_; }
    std::int32_t row_count(std::int64_t e) const { return row_count_[e]; }

    // Slot `slot` lies in row e.
    void set(std::int64_t e, std::int64_t slot, bool on) {
        const std::size_t w = static_cast<std::size_t>(slot) / 64;
        const std::uint64_t mask = std::uint64_t{1} << (static_cast<std::size_t>(slot) % 64);
        if (((bits_[w] & mask) != 0) == on) return;
        bits_[w] ^= mask;
        total_ += on ? 1 : -1;
        row_count_[e] += on ? 1 : -1;
    }

    // Slot of the candidate of rank r (0 <= r < row_count) among the slots
    // from `first` on.
    std::int64_t select_from(std::int64_t first, std::int64_t r) const {
        std::size_t w = static_cast<std::size_t>(first) / 64;
        std::uint64_t bits = bits_[w] & (~std::uint64_t{0} << (static_cast<std::size_t>(first) % 64));
        for (;;) {
            const auto here = static_cast<std::int64_t>(__builtin_popcountll(bits));
            if (r < here) break;
            r -= here;
            bits = bits_[++w];
        }
        return static_cast<std::int64_t>(w * 64 + select(bits, static_cast<unsigned>(r)));
    }

private:
    // Position of the set bit of rank r in w: byte counts by the usual
    // bit-slicing, their running sums by one multiplication, then the bits of
    // the one byte that holds it.
    static unsigned select(std::uint64_t w, unsigned r) {
        std::uint64_t c = w - ((w >> 1) & 0x5555555555555555ull);
        c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
        c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        const std::uint64_t running = c * 0x0101010101010101ull;  // byte i: bits in bytes 0..i
        unsigned byte = 0;
        while (((running >> (8 * byte)) & 0xFF) <= r) ++byte;
        if (byte != 0) r -= static_cast<unsigned>((running >> (8 * (byte - 1))) & 0xFF);
        const unsigned bits = static_cast<unsigned>((w >> (8 * byte)) & 0xFF);
        for (unsigned i = 0;; ++i) {
            if (((bits >> i) & 1u) == 0) continue;
            if (r == 0) return 8 * byte + i;
            --r;
        }
    }

    std::size_t words_ = 0;
    std::int64_t total_ = 0;
    Scratch<std::uint64_t> bits_;
    Scratch<std::int32_t> row_count_;
};

// Maximum over slots of non-negative values (no NaN), kept per block of
// kBlock slots in the leaves of a segment tree, with the slot that holds it.
// A leaf whose maximum slot lost its value is not rescanned at once: it is
// marked stale and keeps its old value, which still bounds the block from
// above, and is rescanned only when it surfaces as the overall maximum. The
// leaves double as a quick bound in the draw.
class BlockMaxTree {
public:
    static constexpr std::int64_t kBlock = 8;

    bool init(std::int64_t slots) {
        leaves_ = static_cast<std::size_t>((slots + kBlock - 1) / kBlock);
        node_ = try_scratch<double>(2 * leaves_ + 2);
        arg_ = try_scratch<unsigned char>(leaves_ + 1);
        return node_ && arg_;
    }

    std::size_t blocks() const { return leaves_; }
    double root() const { return leaves_ == 0 ? 0.0 : node_[1]; }
    // The block's maximum, or a bound above it while the block is stale.
    double block_max(std::size_t block) const { return node_[leaves_ + block]; }
    bool stale(std::size_t block) const { return arg_[block] == kStale; }
    // Offset in its block of a slot holding the maximum of a block that is
    // not stale.
    unsigned block_arg(std::size_t block) const { return arg_[block]; }
    void mark_stale(std::size_t block) { arg_[block] = kStale; }

    // The block whose leaf is the root's value.
    std::size_t top_block() const {
        std::size_t i = 1;
        while (i < leaves_) i = node_[2 * i] == node_[i] ? 2 * i : 2 * i + 1;
        return i - leaves_;
    }

    // Sets a leaf without updating the tree above it (for the first build).
    void put(std::size_t block, double value, unsigned arg) {
        node_[leaves_ + block] = value;
        arg_[block] = static_cast<unsigned char>(arg);
    }
    void build() {
        for (std::size_t i = leaves_; i-- > 1;) node_[i] = larger(node_[2 * i], node_[2 * i + 1]);
    }

    void update(std::size_t block, double value, unsigned arg) {
        arg_[block] = static_cast<unsigned char>(arg);
        std::size_t i = leaves_ + block;
        if (node_[i] == value) return;
        node_[i] = value;
        for (i /= 2; i >= 1; i /= 2) {
            const double m = larger(node_[2 * i], node_[2 * i + 1]);
            if (node_[i] == m) break;
            node_[i] = m;
        }
    }

private:
    static constexpr unsigned char kStale = 0xFF;
    static double larger(double a, double b) { return a > b ? a : b; }

    std::size_t leaves_ = 0;
    Scratch<double> node_;
    Scratch<unsigned char> arg_;
};

}  // namespace quorvex::cluster
