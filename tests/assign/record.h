// A HungarianProblem owned by a test: built from a flat matrix, released on
// scope exit, with its rows readable as vectors.
#pragma once

#include "quorvex.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace quorvex::test {

using Matrix = std::vector<std::vector<std::int32_t>>;

class Record {
public:
    Record(const std::vector<std::int32_t> &costs, std::int32_t rows, std::int32_t cols, std::int32_t mode) {
        hungarian_init(&p, costs.data(), rows, cols, mode);
    }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() { hungarian_free(&p); }

    void solve() { hungarian_solve(&p); }
    Matrix cost() const { return rows_of(p.cost); }
    Matrix assignment() const { return rows_of(p.assignment); }
    // The column chosen by each row; -1 when a row has no chosen cell, -2
    // when it has more than one.
    std::vector<std::int32_t> chosen() const {
        std::vector<std::int32_t> c(p.rows, -1);
        for (std::int32_t i = 0; i < p.rows; ++i)
            for (std::int32_t j = 0; j < p.cols; ++j)
                if (p.assignment[i][j] != 0) c[i] = (c[i] == -1 && p.assignment[i][j] == 1) ? j : -2;
        return c;
    }

    HungarianProblem p{};

private:
    Matrix rows_of(std::int32_t *const *a) const {
        Matrix m(p.rows);
        for (std::int32_t i = 0; i < p.rows; ++i) m[i].assign(a[i], a[i] + p.cols);
        return m;
    }
};

// Smallest total over all permutations, in 64 bits.
inline std::int64_t brute_force_minimum(const Matrix &cost) {
    std::vector<int> perm(cost.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    do {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < perm.size(); ++i) total += cost[i][perm[i]];
        best = std::min(best, total);
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

inline std::int64_t total_of(const Matrix &cost, const std::vector<std::int32_t> &chosen) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) total += cost[i][chosen[i]];
    return total;
}

inline bool is_permutation_of_columns(const std::vector<std::int32_t> &chosen) {
    std::vector<bool> seen(chosen.size(), false);
    for (std::int32_t c : chosen) {
        if (c < 0 || static_cast<std::size_t>(c) >= chosen.size() || seen[c]) return false;
        seen[c] = true;
    }
    return true;
}

}  // namespace quorvex::test
