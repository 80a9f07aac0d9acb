// getOptAssign: the contingency table of two labelings, solved as an
// assignment problem.
#include "assign/label_matching.h"

#include "assign/hungarian.h"
#include "scratch.h"

namespace quorvex::assign {

// Adds to the table without clearing it, so its k * k cells must be zero on entry. Rows follow
// labelsA and columns labelsB: with k = 3, the pair (2, 3) raises cell 1 * 3 + 2 = 5.
void count_pairs(const std::int32_t *labelsA, const std::int32_t *labelsB, std::int32_t k, std::int32_t len,
                 std::int32_t *table) noexcept {
    const std::uint32_t span = static_cast<std::uint32_t>(k);
    const std::size_t stride = static_cast<std::size_t>(k);
    for (std::int32_t p = 0; p < len; ++p) {
        // Labels outside 1..k wrap to values >= k and count nowhere.
        const std::uint32_t a = static_cast<std::uint32_t>(labelsA[p]) - 1u;
        const std::uint32_t b = static_cast<std::uint32_t>(labelsB[p]) - 1u;
        if (a < span && b < span) ++table[a * stride + b];
    }
}

// On success match[i] = j pairs label i + 1 of A with label j + 1 of B. With k <= 0 match is not
// touched.
Outcome match_labels(const std::int32_t *labelsA, const std::int32_t *labelsB, std::int32_t k, std::int32_t len,
                     bool maximise, std::int32_t *match) noexcept {
    if (k <= 0) return kSolved;
    const std::size_t n = static_cast<std::size_t>(k);
    auto table = try_scratch<std::int32_t>(n * n);
    if (!table) return out_of_memory(nullptr, 0);
    count_pairs(labelsA, labelsB, k, len, table.get());

    HungarianProblem problem{};
    Outcome outcome = build(problem, table.get(), k, k, maximise ? 1 : 0);
    // A failed build skips both the solve and the write, and its outcome is what the caller gets.
    if (outcome.status == Status::solved) outcome = solve(problem);
    if (outcome.status == Status::solved)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (problem.assignment[i][j] != 0) match[i] = static_cast<std::int32_t>(j);
    // Reached after failures too, since the record has no owner to free its arrays.
    release(problem);
    return outcome;
}

}  // namespace quorvex::assign
