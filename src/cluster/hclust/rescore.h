// The exact rescoring of a merged cluster's pairs in the randomised
// clustering, each sum taken in the member order that quorvex.h states for
// the score.
#pragma once

#include "cluster/hclust/clusters.h"
#include "cluster/hclust/storage.h"
#include "scratch.h"

#include <cstdint>

namespace quorvex::cluster {

// The order: the lower cluster's members outside, the higher one's inside.
// Singleton partners share one pass over g's members; a sum goes on past a
// marker, as its pair then scores 0 whatever the sum.
class Rescore {
public:
    Rescore(PairStorage &storage, const Clusters &clusters) : storage_(storage), clusters_(clusters) {}

    // False when storage cannot be obtained.
    bool init(std::int64_t n);

    // Stores the score of every pair with cluster g; what the indexes are to
    // hold for (g, h) goes to partner_value[h].
    void run(std::int64_t g, double *partner_value);

private:
    // Where each kind of partner lies in the list: singletons above g,
    // larger clusters above g, singletons below g, then larger clusters
    // below g.
    struct Partners {
        std::int32_t singles_above;  // end of the singletons above g
        std::int32_t above;          // end of the clusters above g
        std::int32_t below;          // end of the singletons below g
        std::int32_t count;
    };

    // A running sum, and whether its pair is marked: a term was the marker.
    struct Sum {
        double sum;
        unsigned char marked;
        void add(double t, double missing) {
            marked |= static_cast<unsigned char>(t == missing);
            sum += t;
        }
        void store(double &to, unsigned char &marked_to) const {
            to = sum;
            marked_to = marked;
        }
    };

    // The members of a partner cluster, in order, contiguous.
    struct Run {
        const std::int32_t *members;
        std::int32_t size;
    };
    Run run_of(std::int32_t i) const { return {flat_.get() + run_start_[i], clusters_.size(list_[i])}; }

    Partners partition(std::int64_t g);
    void flatten_runs(std::int32_t from, std::int32_t to);
    template <class Read>
    void add_to_singles(std::int32_t from, std::int32_t to, Read read);
    template <class Read>
    void add_to_runs(std::int32_t from, std::int32_t to, Read read);
    void sum_above(std::int64_t g, const Partners &p);
    void sum_singles_below(std::int64_t g, const Partners &p);
    void sum_larger_below(std::int64_t g, const Partners &p);
    void store(std::int64_t g, const Partners &p, double *partner_value);

    PairStorage &storage_;
    const Clusters &clusters_;
    Scratch<std::int32_t> list_;       // partners of the merged cluster, grouped by kind
    Scratch<std::int32_t> inner_;      // the merged cluster's members, in order
    Scratch<std::int32_t> flat_;       // partners' members, run after run
    Scratch<std::int32_t> run_start_;  // where each partner's run starts
    std::int32_t flat_used_ = 0;
    Scratch<double> acc_;            // each partner's running sum
    Scratch<unsigned char> marked_;  // and whether its pair is marked
};

}  // namespace quorvex::cluster
