// The draw of the pair to merge in a pass of the randomised clustering.
#pragma once

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/score_groups.h"
#include "cluster/hclust/pair_index.h"

#include <cstdint>
#include <vector>

namespace quorvex::cluster {

// The pair of the pass, drawn with the distribution of the defined loop of
// tries, without its tries.
//
// The loop: each try picks one of the c candidates uniformly and a y
// uniformly in 0..32767, and accepts candidate j when S_j >= (y * best)
// / 32767.0, which w_j of the 32768 values of y do (acceptance_weight).
// So a try accepts j with probability w_j / (32768 c), tries are
// independent, and the accepted candidate is j with probability
// w_j / sum of all w (at least one w is positive: the best pair's is
// 32768, or 32767 when best is +inf).
//
// Here: group k holds N_k candidates, each with w_j <= B_k, the weight
// of the group's largest value (or of best, if lower), as w never falls
// as the score grows. A try draws u uniformly below T = sum of N_k B_k;
// u names exactly one (group k, member m < N_k, r < B_k), every such
// triple with probability 1/T, and the try accepts member m of group k
// when r < w of that member. A try thus accepts candidate j with
// probability w_j / T, tries are independent, and the accepted candidate
// is j with probability w_j / sum of all w: the loop's distribution.
// Since w_j > B_k / 2 - 1 within a group, a pass needs about two tries.
class PairDraw {
public:
    // accepts(g, f, r) tells whether candidate (g, f) takes r, that is
    // whether r is below its weight (0 <= r < its group's bound).
    template <class Accepts>
    void draw(DrawGenerator &gen, double best, const PairIndex &index, Accepts accepts, std::int64_t &g,
              std::int64_t &f) {
        const std::uint64_t total = collect_groups(best, index.buckets());
        for (;;) {
            std::uint64_t u = draw_below(gen, total);
            std::size_t k = 0;
            while (u >= groups_[k].span) u -= groups_[k++].span;
            const Group &group = groups_[k];
            find_member(index, group.code, static_cast<std::int64_t>(u / static_cast<std::uint64_t>(group.bound)), g,
                        f);
            const auto r = static_cast<std::int32_t>(u % static_cast<std::uint64_t>(group.bound));
            if (accepts(g, f, r)) return;
        }
    }

private:
    struct Group {
        ScoreBuckets::Code code;
        std::int32_t bound;  // weight above every member's
        std::uint64_t span;  // members times bound
    };

    // The groups with candidates of positive bound, in the order they first
    // got a member; returns T.
    std::uint64_t collect_groups(double best, const ScoreBuckets &buckets);

    // Member m of a group, the members counted row by row, slots ascending.
    static void find_member(const PairIndex &index, ScoreBuckets::Code code, std::int64_t m, std::int64_t &g,
                            std::int64_t &f);

    std::vector<Group> groups_;  // kept for their storage
};

}  // namespace quorvex::cluster
