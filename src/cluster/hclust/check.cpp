#include "cluster/hclust/check.h"

#include <cmath>
#include <map>

namespace quorvex::cluster {
namespace {

// The score that quorvex.h states for the active pair e < f, its sum taken
// in member order from W; marked tells whether it marked a marker.
double member_order_score(const PairStorage &storage, const Clusters &clusters, std::int64_t e, std::int64_t f,
                          bool &marked) {
    marked = false;
    double sum = 0.0;
    clusters.for_members(e, [&](std::int32_t a) {
        clusters.for_members(f, [&](std::int32_t b) {
            // In the target layout a member after the first has its full row.
            const double t = a == e || storage.symmetric() ? storage.w(a, b) : storage.row(a)[b];
            marked = marked || t == storage.missing();
            sum += t;
        });
    });
    return marked ? 0.0 : mean_score(sum, clusters.size(e) * clusters.size(f));
}

// Faults of the active pair e < f, whose score is s.
std::int64_t pair_faults(const PairIndex &index, const IncrementalSums &sums, std::int64_t e, std::int64_t f, double s,
                         bool marked) {
    std::int64_t faults = 0;
    const RowBounds &rows = index.rows();
    faults += index.group(e, f) != ScoreGroups::group_of(s > 0.0 ? s : 0.0);
    const double held = sums.exact_score(e, f);
    faults += held != s && !(std::isnan(s) && std::isnan(held));
    if (sums.on()) {
        faults += sums.marked(e, f) != marked;
        double lo = 0.0, hi = 0.0;
        if (!marked) sums.score_range(e, f, lo, hi);
        if (!marked && s > 0.0) faults += !(lo <= s && s <= hi);
        if (!marked && s > 0.0 && !rows.loose(e)) faults += !(rows.bound(e) >= hi);
        // The best score is read off such a bound, untouched.
        if (!rows.loose(e) && rows.arg(e) == f && sums.settled(e, f)) faults += rows.bound(e) != (s > 0.0 ? s : 0.0);
    } else if (s > 0.0 && !rows.loose(e)) {
        faults += !(rows.bound(e) >= s);
    }
    return faults;
}

}  // namespace

std::int64_t count_faults(const PairStorage &storage, const Clusters &clusters, const PairIndex &index,
                          const IncrementalSums &sums) {
    const std::int64_t n = storage.n();
    const ScoreGroups &groups = index.groups();
    // Counted by the groups that occur, not in tables of every group: the
    // sanitizer build checks after every merge, mostly of small calls.
    using Counts = std::map<ScoreGroups::Group, std::int64_t>;
    const auto count_of = [](const Counts &counts, ScoreGroups::Group group) {
        const auto at = counts.find(group);
        return at == counts.end() ? std::int64_t{0} : at->second;
    };
    std::int64_t faults = 0;
    Counts counts, row_counts;
    for (std::int64_t e = 0; e < n; ++e) {
        row_counts.clear();
        // The slots of a row merged away are never read again.
        for (std::int64_t f = e + 1; f < n && clusters.active(e); ++f) {
            const ScoreGroups::Group held = index.group(e, f);
            if (!clusters.active(f)) {
                faults += held != ScoreGroups::kNone;
                continue;
            }
            ++row_counts[held];
            ++counts[held];
            bool marked = false;
            const double s = member_order_score(storage, clusters, e, f, marked);
            faults += pair_faults(index, sums, e, f, s, marked);
        }
        std::int64_t total = 0;
        for (const ScoreGroups::Group group : groups.opened()) {
            faults += groups.row_count(group, e) != count_of(row_counts, group);
            total += count_of(row_counts, group);
        }
        faults += groups.row_total(e) != total;
    }
    for (const ScoreGroups::Group group : groups.opened()) faults += groups.total(group) != count_of(counts, group);
    return faults;
}

}  // namespace quorvex::cluster
