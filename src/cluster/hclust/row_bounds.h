// Per-row bounds of the randomised clustering's scores, from which each
// pass finds its best score exactly. A row is the run of slots of one lower
// cluster e (pairs e < f).
#pragma once

#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorvex::cluster {

// An upper bound of each row's slot values, with the partner that held it.
// A row whose bound's partner no longer holds it keeps the bound (still above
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
    // The partner whose value set the bound.
    std::int64_t arg(std::int64_t e) const { return arg_[e]; }

    // The exact maximum of row e, held by partner h.
    void set_exact(std::int64_t e, double max, std::int64_t h) {
        bound_[e] = max;
        arg_[e] = static_cast<std::int32_t>(h);
        loose_[e] = 0;
    }

    // Slot (e, h) now holds v. A value reaching the bound is the row's
    // exact maximum, as the bound is above every other value.
    void note(std::int64_t e, std::int64_t h, double v) {
        if (v >= bound_[e])
            set_exact(e, v, h);
        else if (arg_[e] == h)
            loose_[e] = 1;
    }

private:
    Scratch<double> bound_;
    Scratch<std::int32_t> arg_;
    Scratch<unsigned char> loose_;
};

}  // namespace quorvex::cluster
