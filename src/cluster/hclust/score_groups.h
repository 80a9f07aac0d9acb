// The candidates of the randomised clustering grouped by the binary exponent
// of their score, each group counted per row (the pairs e < f of one lower
// cluster e). A group's members lie within a factor of two of each other, so
// one weight bounds all of them closely, and a pair's group does not depend on
// the pass's best score.
#pragma once

#include "scratch.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::cluster {

class ScoreGroups {
public:
    // A group's number.
    using Group = std::uint16_t;
    // What a slot of the index holds for its group: 0 for kNone, else the
    // group's place in opened() plus one. A run opens few groups, so codes
    // mostly fit a byte where groups would not.
    using Code = std::uint16_t;
    static constexpr Group kNone = 0;         // not a candidate
    static constexpr Group kInfinite = 2099;  // score +inf
    static constexpr std::size_t kGroups = 2100;
    // A positive value's group is its binary exponent plus kExponentBias:
    // the smallest subnormal, 2^-1074, gets group 1 (0 is kNone), and a
    // normal value's group is its biased exponent field plus 52.
    static constexpr int kExponentBias = 1075;
    // The exponent field of values from 2^1022 on, whose inverses are
    // subnormal or nearly so.
    static constexpr unsigned kLargeField = 2045;
    // The fields of 2^p and 2^-p, each biased by 1023, add up to this.
    static constexpr unsigned kInverseFields = 2046;

    // The group of a value that the slots hold: kNone for 0, else 1..2098
    // by the binary exponent (subnormals included), kInfinite for +inf.
    //
    // Without a branch on whether v is a candidate, which for the slots of
    // a pass is often a coin toss: +inf's field 0x7FF gives kInfinite, and
    // only subnormals (rare) take a branch.
    static Group group_of(double v) {
        const bool candidate = v > 0.0;
        const auto field = static_cast<unsigned>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF);
        if (candidate & (field == 0)) [[unlikely]]
            return static_cast<Group>(std::ilogb(v) + kExponentBias);
        static_assert(kInfinite == 0x7FF + 52);
        return static_cast<Group>((field + 52) & (0u - static_cast<unsigned>(candidate)));
    }

    // group_of(1.0 / t), mostly without dividing. For a positive normal t
    // in binade p the inverse is 2^-p when t is 2^p, and otherwise lies
    // strictly inside binade -p - 1, where its rounding stays (for x in
    // (1, 2), 1/x <= 1/(1 + 2^-52) < 1 - 2^-54, the midpoint below 1).
    // Where t or its inverse is not normal, or t is not positive (its sign
    // bit makes the field 2048 or more), the division decides.
    static Group group_of_inverse(double t) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(t);
        const auto field = static_cast<unsigned>(bits >> 52);
        if (field == 0 || field >= kLargeField) return group_of(1.0 / t);
        const bool power = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
        return static_cast<Group>((power ? kInverseFields : kInverseFields - 1) - field + 52u);
    }

    // The largest value of a finite group.
    static double upper(Group group) {
        const int exponent = static_cast<int>(group) - kExponentBias;
        return std::nextafter(std::ldexp(1.0, exponent + 1), 0.0);
    }

    bool init(std::int64_t n) {
        n_ = n;
        row_total_ = try_scratch<std::int32_t>(static_cast<std::size_t>(n));
        if (!row_total_) return false;
        rows_.resize(kGroups);
        // Counts for kNone too, never read, so that move() needs no branch.
        rows_[kNone] = try_scratch<std::int32_t>(static_cast<std::size_t>(n));
        if (!rows_[kNone]) return false;
        total_.assign(kGroups, 0);
        tally_.assign(kGroups, 0);
        shift_.assign(kGroups, 0);
        touched_.reserve(kGroups);
        code_of_.assign(kGroups, 0);
        group_at_.assign(1, kNone);
        group_at_.reserve(kGroups + 1);
        return true;
    }

    // False once a group's row counts could not be obtained.
    bool ok() const { return ok_; }

    // The slots of row e join their groups: tallied one by one as they are
    // found, then added per group in add_tallied(e), as the slots of a row
    // fall in few groups and adding one at a time would make each addition
    // wait on the one before to the same count.
    void tally(Group group) {
        if (tally_[group]++ == 0) touched_.push_back(group);
    }
    void add_tallied(std::int64_t e) {
        for (const Group group : touched_) {
            const std::int32_t times = tally_[group];
            tally_[group] = 0;
            if (group == kNone || !open(group)) continue;
            rows_[group][e] += times;
            total_[group] += times;
            row_total_[e] += times;
        }
        touched_.clear();
    }

    // A slot of row e leaves group `from` for group `to` (either may be
    // kNone, and they may be equal), without a branch on which: for the
    // slots of a merge that is close to a coin toss. When `to` cannot be
    // opened the slot only leaves, for kNone: no group then counts a slot
    // that does not hold it. Returns the group the slot is in.
    Group move(std::int64_t e, Group from, Group to) {
        --rows_[from][e];
        --total_[from];
        std::int32_t change = -static_cast<std::int32_t>(from != kNone);
        if (!rows_[to] && !open(to)) [[unlikely]] {
            to = kNone;
        } else {
            ++rows_[to][e];
            ++total_[to];
            change += static_cast<std::int32_t>(to != kNone);
        }
        row_total_[e] += change;
        return to;
    }

    // A slot of row e leaves group `from` (which may be kNone) for none.
    void leave(std::int64_t e, Group from) {
        --rows_[from][e];
        --total_[from];
        row_total_[e] -= static_cast<std::int32_t>(from != kNone);
    }

    // The slots of one row may change as one, the merged cluster's row of
    // a merge: each change is tallied by group with shift(), and the row's
    // counts change once, in add_shifts(). One move() at a time would make
    // each wait on the one before to the same few counters.
    Group shift(Group from, Group to) {
        if (!rows_[to] && !open(to)) [[unlikely]]
            to = kNone;
        --shift_[from];
        ++shift_[to];
        return to;
    }
    void add_shifts(std::int64_t e) {
        for (const Group group : opened_) {
            const std::int32_t change = shift_[group];
            shift_[group] = 0;
            rows_[group][e] += change;
            total_[group] += change;
            row_total_[e] += change;
        }
        shift_[kNone] = 0;
    }

    // Row e's cluster merged away: its slots leave their groups at once.
    void leave_row(std::int64_t e) {
        for (const Group group : opened_) {
            total_[group] -= rows_[group][e];
            rows_[group][e] = 0;
        }
        row_total_[e] = 0;
    }

    // Candidates in row e, over all groups.
    std::int32_t row_total(std::int64_t e) const { return row_total_[e]; }
    std::int64_t total(Group group) const { return total_[group]; }
    std::int32_t row_count(Group group, std::int64_t e) const { return rows_[group][e]; }
    // The groups opened so far, those that ever had a member, in the order
    // they got their first.
    const std::vector<Group> &opened() const { return opened_; }

    // The code of an opened group or kNone, and the group of a code.
    Code code(Group group) const { return code_of_[group]; }
    Group group_at(Code code) const { return group_at_[code]; }

private:
    // The group's row counts, obtained when it gets its first member.
    [[gnu::noinline]] bool open(Group group) {
        if (rows_[group]) return true;
        rows_[group] = try_scratch<std::int32_t>(static_cast<std::size_t>(n_));
        if (!rows_[group]) {
            ok_ = false;
            return false;
        }
        opened_.push_back(group);
        group_at_.push_back(group);
        code_of_[group] = static_cast<Code>(opened_.size());
        return true;
    }

    std::int64_t n_ = 0;
    bool ok_ = true;
    Scratch<std::int32_t> row_total_;
    std::vector<Scratch<std::int32_t>> rows_;
    std::vector<std::int64_t> total_;
    std::vector<Group> opened_;
    std::vector<std::int32_t> tally_;  // tally()'s counts, 0 between rows
    std::vector<std::int32_t> shift_;  // the changes of a row's counts, 0 between rows
    std::vector<Group> touched_;
    std::vector<Code> code_of_;    // by group, 0 until opened
    std::vector<Group> group_at_;  // by code
};

}  // namespace quorvex::cluster
