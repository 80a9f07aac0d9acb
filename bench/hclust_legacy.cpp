// The clustering core as it was before score groups and incremental sums
// (rejection loop of tries, every merged pair rescored in member order),
// kept so that the benchmark can time the new core against it on the same
// matrices. Not part of the library.
#include "hclust_legacy.h"

#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace quorvex::cluster::legacy {
namespace {


// A generator of the library's own, one per call, instead of the process-wide
// rand(): the host's generator is left alone, concurrent calls on disjoint
// vectors do not disturb each other, and the acceptance test's divisor
// 32767.0 needs draws in exactly 0..32767, which the platform's rand() does
// not give. A splitmix64 stream; each draw keeps the top 15 bits.
class DrawGenerator {
public:
    explicit DrawGenerator(std::uint32_t seed) : state_(seed) {}

    // Uniform in 0..32767.
    std::int32_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::int32_t>(z >> 49);
    }

private:
    std::uint64_t state_;
};

// Candidate number in 0..count-1 (1 <= count <= 2^30). Up to 32768
// candidates it is one draw x taken mod count, as it always was. Beyond, one
// 15-bit draw cannot reach the later candidates (a pair there could never
// merge, and a draw whose only acceptable candidates lie there never ended),
// so two draws make a 30-bit number hi * 32768 + lo, drawn again while it falls
// in the incomplete last round of `count`, which keeps every candidate equally
// likely.
//
// Made once per pass and used for every try of it: the rejection limit is
// fixed for the pass, and 32-bit remainders are cheaper than 64-bit ones
// (every value involved stays below 2^30).
class CandidateDraw {
public:
    explicit CandidateDraw(std::int64_t count)
        : count_(static_cast<std::uint32_t>(count)), limit_(kSpan - kSpan % count_) {}

    std::int64_t operator()(DrawGenerator &gen) const {
        if (count_ <= 32768) return static_cast<std::uint32_t>(gen.next()) % count_;
        for (;;) {
            const auto hi = static_cast<std::uint32_t>(gen.next());
            const auto lo = static_cast<std::uint32_t>(gen.next());
            const std::uint32_t x = hi * 32768u + lo;
            if (x < limit_) return x % count_;
        }
    }

private:
    static constexpr std::uint32_t kSpan = std::uint32_t{1} << 30;
    std::uint32_t count_;
    std::uint32_t limit_;
};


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


// An upper bound of each row's slot values, with the partner that held it.
// A row whose bound's partner lost its value keeps the bound (still above
// every value of the row) and is marked loose until it is recomputed.
class RowBounds {
public:
    bool init(std::int64_t n) {
        const auto rows = static_cast<std::size_t>(n);
        bound_ = try_scratch<double>(rows);
        arg_ = try_scratch<std::int32_t>(rows);
        loose_ = try_scratch<unsigned char>(rows);
        return bound_ && arg_ && loose_;
    }

    double bound(std::int64_t e) const { return bound_[e]; }
    bool loose(std::int64_t e) const { return loose_[e] != 0; }

    // The exact maximum of row e, held by partner h.
    void set_exact(std::int64_t e, double max, std::int64_t h) {
        bound_[e] = max;
        arg_[e] = static_cast<std::int32_t>(h);
        loose_[e] = 0;
    }

    // Slot (e, h) now holds v. A value reaching the bound is the row's
    // exact maximum, as the bound is above every other value.
    void note(std::int64_t e, std::int64_t h, double v) {
        if (v >= bound_[e]) set_exact(e, v, h);
        else if (arg_[e] == h) loose_[e] = 1;
    }

private:
    Scratch<double> bound_;
    Scratch<std::int32_t> arg_;
    Scratch<unsigned char> loose_;
};

// Where each row's candidates start in the candidate order, a bound for
// each bucket of consecutive candidate ranks, and the kTop rows with the
// highest bounds. Rebuilt at the start of every pass from the row counts and
// bounds. A bucket's bound is the largest bound of the rows it overlaps, so
// one load rejects a try whose whole neighbourhood scores below its
// threshold; buckets are a power of two of ranks wide, so that a rank's
// bucket is a shift away.
class RowDirectory {
public:
    static constexpr int kTop = 16;

    bool init(std::int64_t n) {
        const auto rows = static_cast<std::size_t>(n);
        n_ = n;
        buckets_ = 4 * rows + 4;
        row_ = try_scratch<std::int32_t>(rows + 1);
        start_ = try_scratch<std::int64_t>(rows + 1);
        bucket_bound_ = try_scratch<double>(buckets_);
        bucket_row_ = try_scratch<std::int32_t>(buckets_ + 1);
        return row_ && start_ && bucket_bound_ && bucket_row_;
    }

    // The kTop rows with candidates and the highest bounds; count(e) and
    // bound(e) give each row's candidate count and bound.
    template <class Count, class Bound>
    void select_top(Count count, Bound bound) {
        top_size_ = 0;
        for (std::int64_t e = 0; e < n_; ++e)
            if (count(e) != 0) offer(e, bound(e));
    }

    // The rows' first ranks and the buckets, for the tries of one pass.
    template <class Count, class Bound>
    void index(Count count, Bound bound) {
        std::int64_t running = 0;
        used_ = 0;
        for (std::int64_t e = 0; e < n_; ++e) {
            const std::int64_t c = count(e);
            if (c == 0) continue;
            row_[used_] = static_cast<std::int32_t>(e);
            start_[used_++] = running;
            running += c;
        }
        start_[used_] = running;
        if (running != 0) index_buckets(bound, running);
    }

    int top_size() const { return top_size_; }
    std::int64_t top_row(int j) const { return top_[j].row; }
    double top_bound(int j) const { return top_[j].bound; }

    // A bound of the score of the candidate of rank k.
    double bucket_bound(std::int64_t k) const { return bucket_bound_[static_cast<std::size_t>(k) >> shift_]; }

    // The row holding the candidate of rank k, and that row's first rank.
    std::int64_t row_of(std::int64_t k, std::int64_t &first_rank) const {
        const std::size_t b = static_cast<std::size_t>(k) >> shift_;
        const std::int64_t *lo = start_.get() + bucket_row_[b];
        const std::int64_t *hi = start_.get() + bucket_row_[b + 1] + 1;
        const std::int64_t r = (std::upper_bound(lo, hi, k) - start_.get()) - 1;
        first_rank = start_[r];
        return row_[r];
    }

private:
    struct Top {
        double bound;
        std::int64_t row;
    };

    // Keeps the kTop highest bounds, sorted, by insertion.
    void offer(std::int64_t e, double bound) {
        if (top_size_ == kTop && !(bound > top_[kTop - 1].bound)) return;
        int j = top_size_ < kTop ? top_size_++ : kTop - 1;
        for (; j > 0 && top_[j - 1].bound < bound; --j) top_[j] = top_[j - 1];
        top_[j] = {bound, e};
    }

    // Buckets of 2^shift ranks, as narrow as the bucket count allows; each
    // notes the first row that reaches into it.
    template <class Bound>
    void index_buckets(Bound bound, std::int64_t total) {
        shift_ = 0;
        while (static_cast<std::size_t>(total - 1) >> shift_ >= buckets_) ++shift_;
        const std::size_t used_buckets = (static_cast<std::size_t>(total - 1) >> shift_) + 1;
        for (std::size_t b = 0; b < used_buckets; ++b) bucket_bound_[b] = 0.0;
        std::size_t next = 0;  // first bucket no row has reached yet
        for (std::int32_t r = 0; r < used_; ++r) {
            const double v = bound(row_[r]);
            const std::size_t first = static_cast<std::size_t>(start_[r]) >> shift_;
            const std::size_t last = static_cast<std::size_t>(start_[r + 1] - 1) >> shift_;
            for (std::size_t b = first; b <= last; ++b) bucket_bound_[b] = std::max(bucket_bound_[b], v);
            for (; next <= last; ++next) bucket_row_[next] = r;
        }
        bucket_row_[used_buckets] = used_ - 1;
    }

    std::int64_t n_ = 0;
    std::size_t buckets_ = 0;
    unsigned shift_ = 0;
    std::int32_t used_ = 0;                // rows with candidates
    Scratch<std::int32_t> row_;            // those rows, ascending
    Scratch<std::int64_t> start_;          // rank of each one's first candidate, then the total
    Scratch<double> bucket_bound_;
    Scratch<std::int32_t> bucket_row_;     // first row reaching into each bucket
    Top top_[kTop] = {};
    int top_size_ = 0;
};


// Storage. One n x n array holds both the working distances W and the scores
// of the pairs that need storing, so that the whole call needs little more
// than W itself.
//
// A point becomes a "target" the first time a cluster merges into it. From
// then on its row and column of W are equal (every merge into it mirrors the
// row into the column, and every later merge into another point mirrors that
// point's cell with it), so one cell per couple suffices:
//   W(a, b) lives at (a, b) when neither is a target or only a is,
//                 at (b, a) when only b is,
//                 at (min, max) when both are.
// The cells this frees hold the scores of the pairs that involve a
// non-singleton cluster (active non-singleton clusters are exactly the active
// targets). For clusters e < f the score lives at
//                 (f, e) when e is a target,
//                 (e, f) when only f is.
// The score of two singletons is not stored: their cell (e, f) still holds
// the input distance, from which the score follows in one division. The
// diagonal is never read, as a point never pairs with itself.
//
// Scores only ever sit in rows of active clusters. So once a point is merged
// away its row is free to hold a full copy of W(a, .), kept up as column g
// changes: the sums of a merged cluster, mostly over such points, then read
// rows instead of jumping down columns.
class Clustering {
public:
    Clustering(const double *distances, std::int32_t n, double missing)
        : input_(distances), n_(n), missing_(missing), slots_(n) {}

    bool init() {
        const std::size_t n = static_cast<std::size_t>(n_);
        w_ = Scratch<double>(new (std::nothrow) double[n * n]);
        row_ = try_scratch<double>(n);
        row_f_ = try_scratch<double>(n);
        partner_value_ = try_scratch<double>(n);
        acc_ = try_scratch<double>(n);
        next_ = try_scratch<std::int32_t>(n);
        tail_ = try_scratch<std::int32_t>(n);
        size_ = try_scratch<std::int32_t>(n);
        actives_ = try_scratch<std::int32_t>(n);
        members_ = try_scratch<std::int32_t>(n);
        active_ = try_scratch<unsigned char>(n);
        target_ = try_scratch<unsigned char>(n);
        abandoned_ = try_scratch<unsigned char>(n);
        flat_ = try_scratch<std::int32_t>(n);
        run_start_ = try_scratch<std::int32_t>(n);
        if (!w_ || !row_ || !row_f_ || !partner_value_ || !acc_ || !next_ || !tail_ || !size_ || !actives_ ||
            !members_ || !active_ || !target_ || !abandoned_ || !flat_ || !run_start_ ||
            !candidates_.init(n_, slots_.count()) || !maxima_.init(slots_.count()) || !rows_.init(n_) ||
            !directory_.init(n_))
            return false;
        std::memcpy(w_.get(), input_, n * n * sizeof(double));
        for (std::int32_t e = 0; e < n_; ++e) {
            next_[e] = -1;
            tail_[e] = e;
            size_[e] = 1;
            active_[e] = 1;
        }
        build_indexes();
        return true;
    }

    void run(DrawGenerator &gen, std::vector<std::pair<std::int32_t, std::int32_t>> *merges) {
        for (;;) {
            const double best = build_directory();
            if (!(best > 0.0)) return;  // best is +0.0 or positive, never NaN
            const CandidateDraw draw(candidates_.count());
            std::int64_t g = 0, f = 0;
            for (;;) {
                const std::int64_t k = draw(gen);
                const std::int32_t y = gen.next();
                // Product before division: with best = +inf, y = 0 gives NaN
                // and the try is rejected.
                const double threshold = (static_cast<double>(y) * best) / 32767.0;
                if (accepts(k, threshold, g, f)) break;
            }
            if (merges) merges->emplace_back(static_cast<std::int32_t>(g), static_cast<std::int32_t>(f));
            merge(g, f);
        }
    }

    // Whether the candidate of rank k reaches the threshold; if so, its pair
    // goes to (g, f). Bounds reject most tries early: its bucket's bound
    // before its row is even found, then its row's, then its block's,
    // before its score is read.
    bool accepts(std::int64_t k, double threshold, std::int64_t &g, std::int64_t &f) const {
        if (!(directory_.bucket_bound(k) >= threshold)) return false;
        std::int64_t first_rank = 0;
        const std::int64_t e = directory_.row_of(k, first_rank);
        if (!(rows_.bound(e) >= threshold)) return false;
        const std::int64_t first = slots_.row_start(e);
        const std::int64_t slot = candidates_.select_from(first, k - first_rank);
        if (!(maxima_.block_max(block_of(slot)) >= threshold)) return false;
        g = e;
        f = slot - first + e + 1;
        return score(g, f) >= threshold;
    }

    // A loose bound among the highest rows would let most tries past the
    // first checks: those rows are recomputed until they are all exact.
    // Returns the best score: the highest row's bound, which is then exact
    // and above every other row's; 0 when there is no candidate.
    double build_directory() {
        const auto count = [this](std::int64_t e) { return candidates_.row_count(e); };
        const auto bound = [this](std::int64_t e) { return rows_.bound(e); };
        for (bool tightened = true; tightened;) {
            directory_.select_top(count, bound);
            tightened = false;
            for (int j = 0; j < directory_.top_size(); ++j) {
                const std::int64_t e = directory_.top_row(j);
                if (!rows_.loose(e)) continue;
                recompute_row(e);
                tightened = true;
            }
        }
        directory_.index(count, bound);
        return directory_.top_size() == 0 ? 0.0 : directory_.top_bound(0);
    }

    void recompute_row(std::int64_t e) {
        double m = 0.0;
        std::int64_t arg = e;
        for (std::int64_t h = e + 1; h < n_; ++h) {
            const double v = slot_value(e, h);
            if (v > m) {
                m = v;
                arg = h;
            }
        }
        rows_.set_exact(e, m, arg);
    }

    void add_histogram(std::int32_t *size_counts) const {
        for (std::int32_t k = 0; k < n_; ++k) {
            if (size_[k] <= 0) continue;
            std::int32_t &cell = size_counts[size_[k] - 1];
            cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell) + 1u);
        }
    }

private:
    std::size_t at(std::int64_t a, std::int64_t b) const {
        return static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(b);
    }

    // Position of W(a, b), chosen without a branch: which of the two it is
    // follows no pattern inside a sum or along a row.
    std::size_t cell(std::int64_t a, std::int64_t b, bool a_target) const {
        const bool flip = (target_[b] != 0) & (!a_target | (a > b));
        return flip ? at(b, a) : at(a, b);
    }

    // Score of the active clusters e < f.
    double score(std::int64_t e, std::int64_t f) const {
        if (target_[e]) return w_[at(f, e)];
        if (target_[f]) return w_[at(e, f)];
        return singleton_score(w_[at(e, f)]);
    }

    // Spelled out as for any pair, sum from 0.0 and mean over a size product
    // of 1, so that the bits match: 0.0 + -0.0 is +0.0, which scores +inf.
    double singleton_score(double t) const {
        if (t == missing_) return 0.0;
        double sum = 0.0;
        sum += t;
        return 1.0 / (sum / 1.0);
    }

    // What the indexes hold for a slot: the score where it is positive and
    // both clusters are active, else 0 (NaN, -0.0 and negative scores are
    // never candidates and never raise the best score).
    double slot_value(std::int64_t e, std::int64_t f) const {
        if (!active_[e] || !active_[f]) return 0.0;
        const double s = score(e, f);
        return s > 0.0 ? s : 0.0;
    }

    static std::size_t block_of(std::int64_t slot) {
        return static_cast<std::size_t>(slot / BlockMaxima::kBlock);
    }

    void build_indexes() {
        const std::int64_t slots = slots_.count();
        std::int64_t e = 0, f = 1;
        for (std::size_t b = 0; b < maxima_.blocks(); ++b) {
            const std::int64_t first = static_cast<std::int64_t>(b) * BlockMaxima::kBlock;
            const std::int64_t end = std::min(slots, first + BlockMaxima::kBlock);
            double m = 0.0;
            unsigned arg = 0;
            for (std::int64_t s = first; s < end; ++s) {
                const double v = slot_value(e, f);
                candidates_.set(e, s, v > 0.0);
                rows_.note(e, f, v);
                if (v > m) {
                    m = v;
                    arg = static_cast<unsigned>(s - first);
                }
                if (++f == n_) f = ++e + 1;
            }
            maxima_.put(b, m, arg);
        }
    }

    // Changed slots of one block, gathered so that its leaf can be settled
    // without a scan: it is exact again when a changed slot reaches the old
    // maximum, or when the slot that held the maximum did not change.
    struct BlockChange {
        std::size_t block = static_cast<std::size_t>(-1);
        double top = 0.0;
        unsigned arg = 0;
        bool lost = false;
    };

    void settle(BlockChange &c) {
        if (c.block == static_cast<std::size_t>(-1)) return;
        const double old = maxima_.block_max(c.block);
        if (c.lost ? c.top >= old : c.top > old) maxima_.put(c.block, c.top, c.arg);
        else if (c.lost) maxima_.mark_stale(c.block);
        c.block = static_cast<std::size_t>(-1);
    }

    // Slots must come in ascending order.
    // Slot `slot` is the pair (e, h).
    void change(BlockChange &c, std::int64_t e, std::int64_t h, std::int64_t slot, double v) {
        candidates_.set(e, slot, v > 0.0);
        rows_.note(e, h, v);
        const std::size_t b = block_of(slot);
        const unsigned offset = static_cast<unsigned>(slot - static_cast<std::int64_t>(b) * BlockMaxima::kBlock);
        if (b != c.block) {
            settle(c);
            c.block = b;
            c.top = v;
            c.arg = offset;
            c.lost = maxima_.stale(b);
        } else if (v > c.top) {
            c.top = v;
            c.arg = offset;
        }
        if (offset == maxima_.block_arg(b)) c.lost = true;
    }

    // Every slot of g and f that can have changed after f merged into g, in
    // slot order; a slot with a cluster merged away earlier holds 0 already.
    // The new values of g's pairs come from rescore, not from W, whose
    // cells of g's lower partners lie down a column.
    void refresh_pairs(std::int64_t g, std::int64_t f) {
        BlockChange c;
        for (std::int64_t e = 0; e < f; ++e) {
            if (e == g) {
                double m = 0.0;
                std::int64_t arg = g;
                for (std::int64_t h = g + 1; h < n_; ++h) {
                    if (!active_[h] && h != f) continue;
                    const double v = h == f ? 0.0 : partner_value_[h];
                    change(c, g, h, slots_.slot(g, h), v);
                    if (v > m) {
                        m = v;
                        arg = h;
                    }
                }
                rows_.set_exact(g, m, arg);  // the whole row was just rescored
                continue;
            }
            if (!active_[e]) continue;
            if (e < g) change(c, e, g, slots_.slot(e, g), partner_value_[e]);
            change(c, e, f, slots_.slot(e, f), 0.0);
        }
        for (std::int64_t h = f + 1; h < n_; ++h)
            if (active_[h]) change(c, f, h, slots_.slot(f, h), 0.0);
        rows_.set_exact(f, 0.0, f);
        settle(c);
    }

    void merge(std::int64_t g, std::int64_t f) {
        // Row g becomes the element-wise minimum of rows g and f, the marker
        // winning; all of it is read before any of it is written, as the
        // write may move cells between the two layouts.
        const bool g_target = target_[g] != 0, f_target = target_[f] != 0;
        for (std::int64_t l = 0; l < n_; ++l) {
            const double v = w_[cell(g, l, g_target)];
            const double u = w_[cell(f, l, f_target)];
            row_f_[l] = u;
            row_[l] = v == missing_ || u == missing_ ? missing_ : (v > u ? u : v);
        }
        // f leaves the active clusters: its row becomes a full copy of
        // W(f, .), over its cells that held scores or nothing.
        double *row_f = w_.get() + at(f, 0);
        for (std::int64_t l = 0; l < n_; ++l)
            if (l != f) row_f[l] = row_f_[l];
        target_[g] = 1;
        for (std::int64_t l = 0; l < n_; ++l) {
            if (l == g) continue;
            w_[cell(g, l, true)] = row_[l];
            if (!active_[l] || l == f) w_[at(l, g)] = row_[l];  // keeps inactive rows full
        }

        // Members keep their order: g's, then f's.
        next_[tail_[g]] = static_cast<std::int32_t>(f);
        tail_[g] = tail_[f];
        size_[g] += size_[f];
        size_[f] = 0;
        active_[f] = 0;

        rescore(g);
        refresh_pairs(g, f);
    }

    // A running sum and whether a marker was met.
    struct Sum {
        double sum;
        unsigned char lost;
        void add(double t, double missing) {
            lost |= static_cast<unsigned char>(t == missing);
            sum += t;
        }
        void store(double &to, unsigned char &lost_to) const {
            to = sum;
            lost_to = lost;
        }
    };

    // The members of a partner cluster, in order, contiguous.
    struct Run {
        const std::int32_t *members;
        std::int32_t size;
    };
    Run run_of(std::int32_t i) const { return {flat_.get() + run_start_[i], size_[actives_[i]]}; }

    // Appends the member lists of partners list[from..to) to one array
    // (emptied for each merge): the sums then walk arrays instead of chasing
    // links, and two sums advance side by side, as one sum alone waits on
    // each addition.
    void flatten_runs(const std::int32_t *list, std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i < to; ++i) {
            run_start_[i] = flat_used_;
            for (std::int32_t b = list[i]; b != -1; b = next_[b]) flat_[flat_used_++] = b;
        }
    }

    // Adds W(a, b) = read(b) for every member b of partners [from, to) to
    // their running sums, in member order, two partners side by side.
    template <class Read>
    void add_to_runs(std::int32_t from, std::int32_t to, Read read) {
        const double missing = missing_;
        double *acc = acc_.get();
        unsigned char *bad = abandoned_.get();
        std::int32_t i = from;
        for (; i + 1 < to; i += 2) {
            const Run r0 = run_of(i), r1 = run_of(i + 1);
            const std::int32_t both = std::min(r0.size, r1.size);
            Sum s0{acc[i], bad[i]}, s1{acc[i + 1], bad[i + 1]};
            for (std::int32_t t = 0; t < both; ++t) {
                s0.add(read(r0.members[t]), missing);
                s1.add(read(r1.members[t]), missing);
            }
            for (std::int32_t t = both; t < r0.size; ++t) s0.add(read(r0.members[t]), missing);
            for (std::int32_t t = both; t < r1.size; ++t) s1.add(read(r1.members[t]), missing);
            s0.store(acc[i], bad[i]);
            s1.store(acc[i + 1], bad[i + 1]);
        }
        if (i < to) {
            const Run r = run_of(i);
            Sum s0{acc[i], bad[i]};
            for (std::int32_t t = 0; t < r.size; ++t) s0.add(read(r.members[t]), missing);
            s0.store(acc[i], bad[i]);
        }
    }

    // Scores of every pair with cluster g, each sum taken in the defined
    // order: the lower cluster's members outside, the higher one's inside.
    // Singleton partners share one pass over g's members; a sum goes on past
    // a marker, as its pair then scores 0 whatever the sum.
    void rescore(std::int64_t g) {
        const std::size_t n = static_cast<std::size_t>(n_);
        const double missing = missing_;
        const double *w = w_.get();
        const std::int32_t *next = next_.get();
        std::int32_t *list = actives_.get();
        double *acc = acc_.get();
        unsigned char *bad = abandoned_.get();

        // list: singletons above g, larger clusters above g, singletons
        // below g, then larger clusters below g.
        std::int32_t count = 0;
        for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n_; ++h)
            if (active_[h] && size_[h] == 1) list[count++] = h;
        const std::int32_t singles_above = count;
        for (std::int32_t h = static_cast<std::int32_t>(g) + 1; h < n_; ++h)
            if (active_[h] && size_[h] > 1) list[count++] = h;
        const std::int32_t above = count;
        for (std::int32_t h = 0; h < g; ++h)
            if (active_[h] && size_[h] == 1) list[count++] = h;
        const std::int32_t below = count;
        for (std::int32_t h = 0; h < g; ++h)
            if (active_[h] && size_[h] > 1) list[count++] = h;
        for (std::int32_t i = 0; i < count; ++i) {
            acc[i] = 0.0;
            bad[i] = 0;
        }
        flat_used_ = 0;
        flatten_runs(list, singles_above, above);
        flatten_runs(list, below, count);

        // Clusters above g: g's members outside, so one pass over them,
        // reading row a.
        for (std::int32_t a = static_cast<std::int32_t>(g); a != -1; a = next[a]) {
            // A singleton is not a target: W(a, h) is cell (a, h).
            const double *row = w + static_cast<std::size_t>(a) * n;
            for (std::int32_t i = 0; i < singles_above; ++i) {
                const double t = row[list[i]];
                bad[i] |= static_cast<unsigned char>(t == missing);
                acc[i] += t;
            }
            if (a == g) {
                const bool a_target = target_[a] != 0;
                add_to_runs(singles_above, above, [&](std::int32_t b) { return w[cell(a, b, a_target)]; });
            } else {
                add_to_runs(singles_above, above, [row](std::int32_t b) { return row[b]; });
            }
        }
        for (std::int32_t b = static_cast<std::int32_t>(g); b != -1; b = next[b]) {
            // W(h, b) for a singleton h is cell (b, h) when b is a target,
            // else (h, b).
            const bool by_row = target_[b] != 0;
            const double *base = by_row ? w + static_cast<std::size_t>(b) * n : w + b;
            const std::size_t stride = by_row ? 1 : n;
            for (std::int32_t i = above; i < below; ++i) {
                const double t = base[static_cast<std::size_t>(list[i]) * stride];
                bad[i] |= static_cast<unsigned char>(t == missing);
                acc[i] += t;
            }
        }
        // Larger clusters below g: theirs outside, pair by pair, each of
        // their members reading row a at g's members.
        std::int32_t *inner = members_.get();
        std::int32_t inner_size = 0;
        if (below < count)
            for (std::int32_t b = static_cast<std::int32_t>(g); b != -1; b = next[b]) inner[inner_size++] = b;
        // The representative, first in its list, is active: its cells
        // follow the layout. Every later member's row is full.
        const auto add_first = [&](Sum &s, std::int32_t a) {
            const bool a_target = target_[a] != 0;
            for (std::int32_t j = 0; j < inner_size; ++j) s.add(w[cell(a, inner[j], a_target)], missing);
        };
        const auto add_row = [&](Sum &s, std::int32_t a) {
            const double *row = w + static_cast<std::size_t>(a) * n;
            for (std::int32_t j = 0; j < inner_size; ++j) s.add(row[inner[j]], missing);
        };
        std::int32_t i = below;
        for (; i + 1 < count; i += 2) {
            const Run r0 = run_of(i), r1 = run_of(i + 1);
            const std::int32_t both = std::min(r0.size, r1.size);
            Sum s0{0.0, 0}, s1{0.0, 0};
            add_first(s0, r0.members[0]);
            add_first(s1, r1.members[0]);
            std::int32_t t = 1;
            for (; t < both && !(s0.lost && s1.lost); ++t) {
                const double *row0 = w + static_cast<std::size_t>(r0.members[t]) * n;
                const double *row1 = w + static_cast<std::size_t>(r1.members[t]) * n;
                for (std::int32_t j = 0; j < inner_size; ++j) {
                    s0.add(row0[inner[j]], missing);
                    s1.add(row1[inner[j]], missing);
                }
            }
            for (std::int32_t u = t; u < r0.size && !s0.lost; ++u) add_row(s0, r0.members[u]);
            for (std::int32_t u = t; u < r1.size && !s1.lost; ++u) add_row(s1, r1.members[u]);
            s0.store(acc[i], bad[i]);
            s1.store(acc[i + 1], bad[i + 1]);
        }
        if (i < count) {
            const Run r = run_of(i);
            Sum s0{0.0, 0};
            add_first(s0, r.members[0]);
            for (std::int32_t u = 1; u < r.size && !s0.lost; ++u) add_row(s0, r.members[u]);
            s0.store(acc[i], bad[i]);
        }
        for (i = 0; i < count; ++i) {
            const std::int32_t h = list[i];
            // The size product is a 32-bit integer; it stays below n*n/4.
            const std::int32_t pairs = size_[h] * size_[g];
            const double s = bad[i] ? 0.0 : 1.0 / (acc[i] / pairs);
            w_[h > g || !target_[h] ? at(h, g) : at(g, h)] = s;
            partner_value_[h] = s > 0.0 ? s : 0.0;
        }
    }

    const double *input_;
    std::int32_t n_;
    double missing_;
    PairSlots slots_;
    Scratch<double> w_;
    Scratch<double> row_;
    Scratch<double> row_f_;
    Scratch<double> partner_value_;  // what the indexes hold for (g, h), by partner h, after a merge
    Scratch<double> acc_;
    Scratch<std::int32_t> next_;  // member lists, linked from the representative
    Scratch<std::int32_t> tail_;
    Scratch<std::int32_t> size_;
    Scratch<std::int32_t> actives_;  // partners of the merged cluster, grouped by kind
    Scratch<std::int32_t> members_;  // the merged cluster's members, in order
    Scratch<unsigned char> active_;
    Scratch<unsigned char> target_;
    Scratch<unsigned char> abandoned_;
    Scratch<std::int32_t> flat_;       // partners' members, run after run
    Scratch<std::int32_t> run_start_;  // where each partner's run starts
    std::int32_t flat_used_ = 0;
    CandidateSet candidates_;
    BlockMaxima maxima_;
    RowBounds rows_;
    RowDirectory directory_;
};

}  // namespace

bool rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *size_counts,
                 std::uint32_t seed, std::vector<std::pair<std::int32_t, std::int32_t>> *merges) {
    if (n <= 0) return true;
    Clustering clustering(distances, n, missing);
    if (!clustering.init()) return false;
    DrawGenerator gen(seed);
    clustering.run(gen, merges);
    clustering.add_histogram(size_counts);
    return true;
}

}  // namespace quorvex::cluster::legacy
