// The hungarian_init / hungarian_solve / hungarian_free sequence on square
// and rectangular inputs (read with row stride max(rows, cols)), every mode
// value, and costs up to the INT32 extremes. The assignment must reach the
// optimum found by trying every permutation, whatever the values. The large
// twin solves problems up to 200 x 200, checked by their certificate: the
// reduced costs are the costs less a row and a column value, never negative
// and 0 at the chosen cells, which makes the choice optimal.
#include "fuzz_support.h"

#include "quorvex.h"

#include <algorithm>
#include <numeric>

#include "assign/hungarian_oracle.h"

using namespace quorvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t rows = in.ConsumeIntegralInRange<std::int32_t>(0, sized(8, 200));
    const std::int32_t cols = in.ConsumeIntegralInRange<std::int32_t>(0, sized(8, 200));
    const std::int32_t mode = in.ConsumeBool() ? pick_int(in) : in.ConsumeIntegralInRange<std::int32_t>(0, 2);
    const bool small = in.ConsumeBool();
    const std::size_t side = static_cast<std::size_t>(std::max(rows, cols));
    const std::size_t length =
        rows > 0 ? static_cast<std::size_t>(rows - 1) * side + static_cast<std::size_t>(cols) : 0;

    // Large problems: costs in a narrow range tie often, which is where
    // the search forest grows.
    const std::int32_t spread = kLarge ? in.ConsumeIntegralInRange<std::int32_t>(1, 1000) : 1000;
    Bulk bulk(in);
    Exact<std::int32_t> costs(length);
    bool bounded = true;
    for (std::size_t i = 0; i < length; ++i) {
        costs[i] = small ? (*bulk).ConsumeIntegralInRange<std::int32_t>(-spread, spread) : pick_int(*bulk);
        bounded = bounded && costs[i] >= -(1 << 20) && costs[i] <= (1 << 20);
    }
    const auto costs_before = costs.bytes();

    HungarianProblem problem;
    std::memset(&problem, 0x5A, sizeof problem);
    hungarian_init(&problem, costs.data(), rows, cols, mode);
    require(costs.bytes() == costs_before, "hungarian_init changed costs");
    require(problem.rows == static_cast<std::int32_t>(side) && problem.cols == problem.rows, "record not square");

    // The cost matrix the solver sees, padded with zeros.
    std::vector<std::int64_t> given(side * side, 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows); ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(cols); ++j) given[i * side + j] = costs[i * side + j];
    std::int64_t max_cost = 0;
    for (const std::int64_t c : given) max_cost = std::max(max_cost, c);
    if (bounded)
        for (std::size_t i = 0; i < side; ++i)
            for (std::size_t j = 0; j < side; ++j)
                require(problem.cost[i][j] == (mode == 1 ? max_cost - given[i * side + j] : given[i * side + j]),
                        "hungarian_init costs");

    std::vector<std::int64_t> initial(side * side);
    for (std::size_t i = 0; i < side; ++i)
        for (std::size_t j = 0; j < side; ++j) initial[i * side + j] = problem.cost[i][j];

    hungarian_solve(&problem);
    std::vector<std::size_t> chosen(side, side);
    for (std::size_t i = 0; i < side; ++i)
        for (std::size_t j = 0; j < side; ++j) {
            const std::int32_t a = problem.assignment[i][j];
            require(a == 0 || a == 1, "assignment entry not 0 or 1");
            if (a == 1) {
                require(chosen[i] == side, "two cells chosen in a row");
                chosen[i] = j;
            }
        }
    std::vector<int> used(side, 0);
    for (std::size_t i = 0; i < side; ++i) {
        require(chosen[i] < side, "row without a chosen cell");
        require(used[chosen[i]]++ == 0, "column chosen twice");
    }
    if (bounded)
        for (std::size_t i = 0; i < side; ++i)
            for (std::size_t j = 0; j < side; ++j) {
                require(problem.cost[i][j] >= 0, "negative reduced cost");
                if (chosen[i] == j) require(problem.cost[i][j] == 0, "chosen cell with non-zero reduced cost");
            }
    // The reduced costs differ from the costs by a row value plus a column
    // value: each cell's difference is that of its row's first cell plus
    // that of its column's first cell less that of cell (0, 0).
    if (bounded && side > 0) {
        auto change = [&](std::size_t i, std::size_t j) {
            return std::int64_t{problem.cost[i][j]} - initial[i * side + j];
        };
        for (std::size_t i = 0; i < side; ++i)
            for (std::size_t j = 0; j < side; ++j)
                require(change(i, j) == change(i, 0) + change(0, j) - change(0, 0),
                        "reduced costs are not the costs less row and column values");
    }
    // Whatever the values, the chosen cells minimise the total of the costs
    // the record held before solving, summed without overflow.
    if (side <= 7) {
        auto total = [&](const std::vector<std::size_t> &m) {
            std::int64_t t = 0;
            for (std::size_t i = 0; i < side; ++i) t += initial[i * side + m[i]];
            return t;
        };
        std::vector<std::size_t> perm(side);
        std::iota(perm.begin(), perm.end(), std::size_t{0});
        std::int64_t best = total(perm);
        do {
            best = std::min(best, total(perm));
        } while (std::next_permutation(perm.begin(), perm.end()));
        require(total(chosen) == best, "assignment not optimal");
    }

    // The 32-bit method means something only while no sum or difference
    // overflows and its self-check holds (a slack that reaches 2147483647,
    // its "unreached" mark, can fail the check without any overflow); there
    // the solver must make exactly the same choices.
    const auto expected = quorvex::oracle::hungarian(costs.data(), rows, cols, mode);
    if (expected.defined && expected.checked) {
        for (std::size_t i = 0; i < side; ++i)
            for (std::size_t j = 0; j < side; ++j) {
                require(problem.assignment[i][j] == expected.assignment[i][j], "assignment differs from the oracle's");
                require(problem.cost[i][j] == expected.cost[i][j], "reduced costs differ from the oracle's");
            }
    }

    hungarian_free(&problem);
    require(problem.cost == nullptr && problem.assignment == nullptr, "hungarian_free left a pointer");
    require(problem.rows == static_cast<std::int32_t>(side) && problem.cols == problem.rows,
            "hungarian_free changed the size");
    return 0;
}
