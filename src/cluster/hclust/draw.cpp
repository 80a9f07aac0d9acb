/*
 * Sizes the range a try draws from, by member count times weight cap per score group, and maps a
 * member number back to its pair.
 */
#include "cluster/hclust/draw.h"

#include <algorithm>

namespace quorvex::cluster {

std::uint64_t PairDraw::collect_groups(double best, const ScoreGroups &groups) {
    drawable_.clear();
    std::uint64_t total = 0;
    for (const ScoreGroups::Group group : groups.opened()) {
        const std::int64_t count = groups.total(group);
        if (count == 0) continue;
        // Capping at best keeps the score within what acceptance_weight takes, and the bound still
        // covers every member.
        const double top = group == ScoreGroups::kInfinite ? best : std::min(ScoreGroups::upper(group), best);
        const std::int32_t weight_bound = acceptance_weight(top, best);
        // Happens only when best is +inf and top is finite: no draw can then accept the group.
        if (weight_bound == 0) continue;
        const std::uint64_t span = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(weight_bound);
        drawable_.push_back({group, weight_bound, span});
        total += drawable_.back().span;
    }
    return total;
}

void PairDraw::find_member(const PairIndex &index, ScoreGroups::Group group, std::int64_t m, std::int64_t &g,
                           std::int64_t &f) {
    // m is below the group's total, the sum of its row counts, and row e
    // holds more than m of its slots.
    [[maybe_unused]] const std::int64_t n = index.slots().n();
    std::int64_t e = 0;
    // With row counts 2, 0, 3 and m = 3, row 0 leaves 1, row 1 is passed, and row 2 gives its
    // member 1, counted from 0.
    for (;; ++e) {
        QUORVEX_BOUND(e < n);
        const std::int32_t here = index.groups().row_count(group, e);
        if (m < here) break;
        m -= here;
    }
    g = e;
    f = index.nth_in_row(e, group, m);
}

}  // namespace quorvex::cluster
