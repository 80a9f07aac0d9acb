// The draw of the pair to merge in a pass of the randomised clustering.
#pragma once

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/pair_index.h"
#include "cluster/hclust/score_groups.h"
#include "bounds.h"

#include <cstdint>
#include <vector>

namespace quorvex::cluster {

// The pair of the pass, drawn with the distribution that quorvex.h states:
// that of a loop of tries, without its tries.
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
    // whether r is below its weight (0 <= r < its group's weight bound).
    template <class Accepts>
    void draw(DrawGenerator &gen, double best, const PairIndex &index, Accepts accepts, std::int64_t &g,
              std::int64_t &f) {
        const std::uint64_t total = collect_groups(best, index.groups());
        // The best pair's weight is positive (see acceptance_weight).
        QUORVEX_BOUND(total > 0);
        for (;;) {
            std::uint64_t u = draw_below(gen, total);
            std::size_t k = 0;
            while (u >= drawable_[k].span) {
                u -= drawable_[k++].span;
                QUORVEX_BOUND(k < drawable_.size());  // u < total, the sum of the spans
            }
            const Drawable &drawable = drawable_[k];
            const auto weight_bound = static_cast<std::uint64_t>(drawable.weight_bound);
            find_member(index, drawable.group, static_cast<std::int64_t>(u / weight_bound), g, f);
            const auto r = static_cast<std::int32_t>(u % weight_bound);
            if (accepts(g, f, r)) return;
        }
    }

private:
    // A group with candidates that a try may accept.
    struct Drawable {
        ScoreGroups::Group group;
        std::int32_t weight_bound;  // B_k: no member's weight is higher
        std::uint64_t span;         // N_k B_k
    };

    // The groups with candidates of positive weight bound, in the order
    // they opened; returns T.
    std::uint64_t collect_groups(double best, const ScoreGroups &groups);

    // Member m of a group, the members counted row by row, slots ascending.
    static void find_member(const PairIndex &index, ScoreGroups::Group group, std::int64_t m, std::int64_t &g,
                            std::int64_t &f);

    std::vector<Drawable> drawable_;  // kept for their storage
};

}  // namespace quorvex::cluster
