// Pair slots of the randomised clustering and two indexes over them: the
// candidate set (count and candidates by rank within a row) and bounds of
// the scores of blocks of slots. A slot is a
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

// A bound of the values of each block of kBlock slots (non-negative, no
// NaN), with the slot that holds it. A block whose maximum slot lost its
// value is not rescanned: it is marked stale and keeps its old value, which
// still bounds the block from above. The draw uses these bounds to reject a
// try before reading its candidate's score.
class BlockMaxima {
public:
    static constexpr std::int64_t kBlock = 8;

    bool init(std::int64_t slots) {
        blocks_ = static_cast<std::size_t>((slots + kBlock - 1) / kBlock);
        max_ = try_scratch<double>(blocks_ + 1);
        arg_ = try_scratch<unsigned char>(blocks_ + 1);
        return max_ && arg_;
    }

    std::size_t blocks() const { return blocks_; }
    // The block's maximum, or a bound above it while the block is stale.
    double block_max(std::size_t block) const { return max_[block]; }
    bool stale(std::size_t block) const { return arg_[block] == kStale; }
    // Offset in its block of a slot holding the maximum of a block that is
    // not stale.
    unsigned block_arg(std::size_t block) const { return arg_[block]; }
    void mark_stale(std::size_t block) { arg_[block] = kStale; }

    void put(std::size_t block, double value, unsigned arg) {
        max_[block] = value;
        arg_[block] = static_cast<unsigned char>(arg);
    }

private:
    static constexpr unsigned char kStale = 0xFF;

    std::size_t blocks_ = 0;
    Scratch<double> max_;
    Scratch<unsigned char> arg_;
};

}  // namespace quorvex::cluster
