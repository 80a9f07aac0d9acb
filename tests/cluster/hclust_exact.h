// Exact distribution of the randomised clustering on small inputs, by
// enumerating every merge sequence with its probability. A pass that tries
// candidate j with probability pick(j) and accepts it for a(j) of the 32768
// values of y ends with j with probability pick(j) * a(j) / sum over k of
// pick(k) * a(k), however many tries it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace quorvex::exact {

// The probability that the candidate draw picks candidate j among c: every
// candidate equally likely, for every c. Mirrors the library's draw; a change
// of the draw is made here and nowhere else.
inline double pick_probability(std::int64_t, std::int64_t c) { return 1.0 / static_cast<double>(c); }

// The number of y in 0..32767 with score >= (y * best) / 32767.0, the
// acceptance test that quorvex.h states (product first; with best = +inf,
// y = 0 gives NaN and is rejected). The threshold does not decrease with y
// (rounding is monotone) and only y = 0 can give NaN, so the accepted y
// from 1 on form a prefix, found by bisection.
inline std::int64_t acceptance_weight(double score, double best) {
    const auto accepts = [&](std::int64_t y) { return score >= (static_cast<double>(y) * best) / 32767.0; };
    std::int64_t lo = 1, hi = 32768;  // accepts(y) for 1 <= y < lo, not for y >= hi
    if (!accepts(1)) hi = 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (accepts(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return (accepts(0) ? 1 : 0) + (lo - 1);
}

struct Pair {
    std::int32_t g, f;
    bool operator<(const Pair &o) const { return g != o.g ? g < o.g : f < o.f; }
    bool operator==(const Pair &) const = default;
};

// How the candidates of a pass are weighted; `library` is the draw that quorvex.h states.
enum class Weighting { library, uniform, squared_score };

struct Distribution {
    std::map<std::vector<std::int32_t>, double> histograms;  // final histogram -> probability
    std::map<Pair, double> first_merges;                     // first merge -> probability
    std::int64_t sequences = 0;                              // merge sequences enumerated
};

class Enumeration {
public:
    Enumeration(const double *distances, std::int32_t n, double missing, Weighting weighting)
        : n_(n), missing_(missing), weighting_(weighting) {
        const auto N = static_cast<std::size_t>(n);
        state_.w.assign(distances, distances + N * N);
        state_.members.resize(N);
        for (std::size_t e = 0; e < N; ++e) state_.members[e] = {static_cast<std::int32_t>(e)};
    }

    Distribution run() {
        Distribution out;
        descend(state_, 1.0, 0, out);
        return out;
    }

private:
    struct State {
        std::vector<double> w;                           // working distances
        std::vector<std::vector<std::int32_t>> members;  // empty once merged away
    };
    struct Candidate {
        Pair pair;
        double score;
    };

    // Scores of the active pairs in double-loop order; returns best.
    double candidates(const State &s, std::vector<Candidate> &out) const {
        const auto N = static_cast<std::size_t>(n_);
        double best = 0.0;
        for (std::int32_t e = 0; e < n_; ++e) {
            if (s.members[e].empty()) continue;
            for (std::int32_t f = e + 1; f < n_; ++f) {
                if (s.members[f].empty()) continue;
                double sum = 0.0;
                bool marked = false;
                for (const std::int32_t a : s.members[e]) {
                    for (const std::int32_t b : s.members[f]) {
                        const double t = s.w[static_cast<std::size_t>(a) * N + static_cast<std::size_t>(b)];
                        if (t == missing_) marked = true;
                        if (marked) break;
                        sum += t;
                    }
                    if (marked) break;
                }
                const std::int32_t product =
                    static_cast<std::int32_t>(s.members[e].size()) * static_cast<std::int32_t>(s.members[f].size());
                const double score = marked ? 0.0 : 1.0 / (sum / product);
                if (score > best) best = score;
                if (score > 0) out.push_back({{e, f}, score});
            }
        }
        return best;
    }

    double weight(std::int64_t j, std::int64_t c, double score, double best) const {
        switch (weighting_) {
        case Weighting::uniform:
            return 1.0;
        case Weighting::squared_score:
            return score * score;
        case Weighting::library:
            break;
        }
        return pick_probability(j, c) * static_cast<double>(acceptance_weight(score, best));
    }

    static void merge(State &s, std::int32_t n, double missing, Pair p) {
        const auto N = static_cast<std::size_t>(n);
        const auto g = static_cast<std::size_t>(p.g), f = static_cast<std::size_t>(p.f);
        s.members[g].insert(s.members[g].end(), s.members[f].begin(), s.members[f].end());
        s.members[f].clear();
        for (std::size_t l = 0; l < N; ++l) {
            const double v = s.w[g * N + l];
            if (v != missing) {
                const double u = s.w[f * N + l];
                if (u == missing)
                    s.w[g * N + l] = missing;
                else if (v > u)
                    s.w[g * N + l] = u;
            }
            s.w[l * N + g] = s.w[g * N + l];
        }
    }

    void descend(const State &s, double probability, int depth, Distribution &out) const {
        std::vector<Candidate> cands;
        const double best = candidates(s, cands);
        if (best == 0.0) {
            std::vector<std::int32_t> histogram(static_cast<std::size_t>(n_), 0);
            for (const auto &m : s.members)
                if (!m.empty()) histogram[m.size() - 1] += 1;
            out.histograms[histogram] += probability;
            ++out.sequences;
            return;
        }
        const auto c = static_cast<std::int64_t>(cands.size());
        std::vector<double> weights(cands.size());
        double total = 0.0;
        for (std::int64_t j = 0; j < c; ++j) total += weights[j] = weight(j, c, cands[j].score, best);
        for (std::int64_t j = 0; j < c; ++j) {
            if (weights[j] == 0.0) continue;
            const double p = probability * weights[j] / total;
            if (depth == 0) out.first_merges[cands[j].pair] += p;
            State next = s;
            merge(next, n_, missing_, cands[j].pair);
            descend(next, p, depth + 1, out);
        }
    }

    std::int32_t n_;
    double missing_;
    Weighting weighting_;
    State state_;
};

inline Distribution distribution(const std::vector<double> &d, std::int32_t n, double missing,
                                 Weighting weighting = Weighting::library) {
    return Enumeration(d.data(), n, missing, weighting).run();
}

}  // namespace quorvex::exact
