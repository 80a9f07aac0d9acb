// Plain transcription of the randomised clustering: full member, score and
// candidate arrays, every pair rescored in every pass, and the loop of tries
// with every candidate equally likely. The library draws each pass's pair
// directly instead, so runs are compared through a chooser that both follow.
#pragma once

#include "cluster/hclust/draw_generator.h"
#include "cluster/hclust/hclust.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quorvex::oracle {

// A candidate number uniform in 0..c-1: x mod c, x one draw (two, as
// hi * 32768 + lo, beyond 32768 candidates) redrawn while it falls in the
// incomplete last round of c.
inline std::int64_t candidate_number(cluster::DrawGenerator &gen, std::int64_t c) {
    const std::int64_t span = c <= 32768 ? 32768 : std::int64_t{1} << 30;
    for (;;) {
        std::int64_t x = gen.next();
        if (c > 32768) x = x * 32768 + gen.next();
        if (x < span - span % c) return x % c;
    }
}

// The number of y in 0..32767 with s >= (y * best) / 32767.0.
inline std::int32_t acceptance_weight(double s, double best) {
    std::int32_t w = 0;
    for (int y = 0; y <= 32767; ++y)
        if (s >= (y * best) / 32767.0) ++w;
    return w;
}

// Appends each merge (into, from) to *merges when given. With `choose`,
// each pass's pair is the candidate it picks from the candidates and their
// weights, instead of the drawn one (weights left at -1 without
// with_weights, as counting them is slow); with merge_limit >= 0, the
// clustering stops after that many merges.
inline void rand_hclust(const double *distances, std::int32_t n, double missing, std::int32_t *sizeCounts,
                        std::uint32_t seed, std::vector<std::pair<std::int32_t, std::int32_t>> *merges,
                        const std::function<std::size_t(const std::vector<cluster::Candidate> &)> &choose = {},
                        std::int64_t merge_limit = -1, bool with_weights = true) {
    cluster::DrawGenerator gen(seed);
    if (n <= 0) return;
    const std::size_t N = static_cast<std::size_t>(n);
    std::vector<int> active(N, 1), size(N, 1), members(N * N, 0), pairs(N * (N - 1));
    std::vector<double> W(distances, distances + N * N), S(N * N, 0.0);
    for (std::size_t e = 0; e < N; ++e) members[e * N] = static_cast<int>(e);
    for (std::int64_t done = 0;; ++done) {
        std::vector<std::size_t> list;
        for (std::size_t e = 0; e < N; ++e)
            if (active[e]) list.push_back(e);
        double best = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const std::size_t e = list[i], f = list[j];
                double &s = S[e * N + f];
                s = 0;
                bool marked = false;
                for (int p = 0; p < size[e] && !marked; ++p) {
                    for (int q = 0; q < size[f]; ++q) {
                        const std::size_t a = static_cast<std::size_t>(members[e * N + p]);
                        const std::size_t b = static_cast<std::size_t>(members[f * N + q]);
                        const double t = W[a * N + b];
                        if (t == missing) {
                            s = 0;
                            marked = true;
                            break;
                        }
                        s += t;
                    }
                }
                if (!marked) s = 1.0 / (s / (size[e] * size[f]));
                if (s > best) best = s;
            }
        }
        if (best == 0 || done == merge_limit) {
            for (std::size_t k = 0; k < N; ++k)
                if (size[k] > 0) sizeCounts[size[k] - 1] += 1;
            return;
        }
        std::int64_t c = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (S[list[i] * N + list[j]] > 0) {
                    pairs[2 * c] = static_cast<int>(list[i]);
                    pairs[2 * c + 1] = static_cast<int>(list[j]);
                    ++c;
                }
        std::size_t g = 0, f = 0;
        if (choose) {
            std::vector<cluster::Candidate> offered;
            for (std::int64_t k = 0; k < c; ++k) {
                const int e = pairs[2 * k], h = pairs[2 * k + 1];
                const double score = S[static_cast<std::size_t>(e) * N + static_cast<std::size_t>(h)];
                offered.push_back({e, h, with_weights ? acceptance_weight(score, best) : -1});
            }
            const std::size_t k = choose(offered);
            g = static_cast<std::size_t>(pairs[2 * k]);
            f = static_cast<std::size_t>(pairs[2 * k + 1]);
        }
        for (; !choose;) {
            const std::int64_t k = candidate_number(gen, c);
            const int y = gen.next();
            g = static_cast<std::size_t>(pairs[2 * k]);
            f = static_cast<std::size_t>(pairs[2 * k + 1]);
            if (S[g * N + f] >= (y * best) / 32767.0) break;
        }
        if (merges) merges->emplace_back(static_cast<std::int32_t>(g), static_cast<std::int32_t>(f));
        active[f] = 0;
        for (int q = 0; q < size[f]; ++q) members[g * N + static_cast<std::size_t>(size[g] + q)] = members[f * N + q];
        size[g] += size[f];
        size[f] = 0;
        for (std::size_t l = 0; l < N; ++l) {
            const double v = W[g * N + l];
            if (v != missing) {
                const double u = W[f * N + l];
                if (u == missing)
                    W[g * N + l] = missing;
                else if (v > u)
                    W[g * N + l] = u;
            }
            W[l * N + g] = W[g * N + l];
        }
    }
}

}  // namespace quorvex::oracle
