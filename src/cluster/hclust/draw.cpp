#include "cluster/hclust/draw.h"

#include <algorithm>

namespace quorvex::cluster {

std::uint64_t PairDraw::collect_groups(double best, const ScoreBuckets &buckets) {
    groups_.clear();
    std::uint64_t total = 0;
    for (const ScoreBuckets::Code code : buckets.live()) {
        const std::int64_t count = buckets.total(code);
        if (count == 0) continue;
        const double top = code == ScoreBuckets::kInfinite ? best : std::min(ScoreBuckets::upper(code), best);
        const std::int32_t bound = acceptance_weight(top, best);
        if (bound == 0) continue;
        groups_.push_back({code, bound, static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(bound)});
        total += groups_.back().span;
    }
    return total;
}

void PairDraw::find_member(const PairIndex &index, ScoreBuckets::Code code, std::int64_t m, std::int64_t &g,
                           std::int64_t &f) {
    std::int64_t e = 0;
    for (;; ++e) {
        const std::int32_t here = index.buckets().row_count(code, e);
        if (m < here) break;
        m -= here;
    }
    const ScoreBuckets::Code *codes = index.row_codes(e);
    std::int64_t t = 0;
    for (;; ++t) {
        if (codes[t] != code) continue;
        if (m == 0) break;
        --m;
    }
    g = e;
    f = e + 1 + t;
}

}  // namespace quorvex::cluster
