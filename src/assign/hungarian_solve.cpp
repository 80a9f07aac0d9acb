// The Hungarian method in its forest-and-slack form. Every choice (which
// column a row takes in the greedy start, which forest row a column hangs
// from, which zero ends a search) follows a fixed scan order, so callers get
// the same optimum every time, ties included. The arithmetic is 64-bit: on
// costs whose sums and differences fit in 32 bits the values are the same as
// 32-bit arithmetic would give, and no int32 input can overflow.
#include "assign/hungarian.h"

#include "scratch.h"

#include <limits>

namespace quorvex::assign {
namespace {

constexpr const char *kSolve = "hungarian_solve";

// Slack of a column that no forest row has reached yet. The value is the
// largest int32 and offers are taken only when strictly smaller, so a column
// whose every offer is exactly 2147483647 stays unreached and keeps the
// slackSource of an earlier search: the tie rule of the 32-bit method, which
// decides the chosen cells on such inputs. A stored slack of an unreached
// column is therefore a lower bound of the true one; source_of() checks it
// before the column joins the forest.
constexpr std::int64_t kUnreached = std::numeric_limits<std::int32_t>::max();

struct Solver {
    std::int32_t *const *cost;
    std::size_t n;
    std::int32_t *rowToCol, *frontier, *slackSource, *stamp;
    std::int32_t *colToRow, *colParent;
    std::int64_t *rowDual, *colOffset, *colReduction, *slack;

    void run() {
        reduce_columns();
        std::size_t unmatched = greedy_start();
        stage = 1;
        for (std::size_t i = 0; i < t; ++i) stamp[frontier[i]] = stage;
        while (unmatched != 0) {
            std::size_t k = 0, l = 0;
            search(k, l);
            augment(k, l);
            if (--unmatched == 0) break;
            new_stage();
        }
    }

    std::size_t t = 0;  // rows in the forest: frontier[0 .. t-1]
    std::size_t q = 0;  // rows of the forest explored so far
    std::int32_t stage = 0;

    std::int64_t reduced(std::size_t k, std::size_t l) const {
        return std::int64_t{cost[k][l]} + colOffset[l] - rowDual[k];
    }

    void enter(std::int32_t row) {
        frontier[t++] = row;
        stamp[row] = stage;
    }

    // Column minima are kept aside instead of being subtracted from the
    // record: cost - min needs 33 bits on int32 costs.
    void reduce_columns() {
        for (std::size_t l = 0; l < n; ++l) colReduction[l] = cost[0][l];
        for (std::size_t k = 1; k < n; ++k)
            for (std::size_t l = 0; l < n; ++l)
                if (cost[k][l] < colReduction[l]) colReduction[l] = cost[k][l];
        for (std::size_t l = 0; l < n; ++l) {
            colToRow[l] = -1;
            colParent[l] = -1;
            colOffset[l] = -colReduction[l];
            slack[l] = kUnreached;
        }
    }

    // Each row takes the lowest free column at its minimum; rows that find
    // none become the roots of the first search. Returns their number.
    std::size_t greedy_start() {
        t = 0;
        for (std::size_t k = 0; k < n; ++k) {
            std::int64_t s = reduced_base(k, 0);
            for (std::size_t l = 1; l < n; ++l) s = std::min(s, reduced_base(k, l));
            rowDual[k] = s;
            rowToCol[k] = -1;
            for (std::size_t l = 0; l < n; ++l)
                if (colToRow[l] < 0 && reduced_base(k, l) == s) {
                    rowToCol[k] = static_cast<std::int32_t>(l);
                    colToRow[l] = static_cast<std::int32_t>(k);
                    break;
                }
            if (rowToCol[k] < 0) frontier[t++] = static_cast<std::int32_t>(k);
        }
        q = 0;
        return t;
    }

    std::int64_t reduced_base(std::size_t k, std::size_t l) const {
        return std::int64_t{cost[k][l]} + colOffset[l];
    }

    // Grows the forest until a free column is reached at reduced cost 0;
    // returns that row and column.
    void search(std::size_t &k, std::size_t &l) {
        for (;;) {
            while (q < t) {
                k = static_cast<std::size_t>(frontier[q]);
                if (explore(k, l)) return;
                ++q;
            }
            if (new_zero(k, l)) return;
        }
    }

    // Offers every column the reduced cost from row k. A column already in
    // the forest has slack 0 and no reduced cost is negative, so the one
    // comparison also skips the forest. Columns go in blocks whose offers are
    // tested without branching first: most rows improve few slacks.
    bool explore(std::size_t k, std::size_t &hit) {
        const std::int32_t *row = cost[k];
        const std::int64_t s = rowDual[k];
        constexpr std::size_t kBlock = 8;
        std::size_t l = 0;
        for (; l + kBlock <= n; l += kBlock) {
            bool any = false;
            for (std::size_t j = l; j < l + kBlock; ++j)
                any |= std::int64_t{row[j]} + colOffset[j] - s < slack[j];
            if (any && offer(k, row, s, l, l + kBlock, hit)) return true;
        }
        return offer(k, row, s, l, n, hit);
    }

    bool offer(std::size_t k, const std::int32_t *row, std::int64_t s, std::size_t from,
               std::size_t to, std::size_t &hit) {
        for (std::size_t l = from; l < to; ++l) {
            const std::int64_t del = std::int64_t{row[l]} + colOffset[l] - s;
            if (del >= slack[l]) continue;
            if (del != 0) {
                slack[l] = del;
                slackSource[l] = static_cast<std::int32_t>(k);
            } else if (colToRow[l] < 0) {
                hit = l;
                return true;
            } else {
                slack[l] = 0;
                colParent[l] = static_cast<std::int32_t>(k);
                enter(colToRow[l]);
            }
        }
        return false;
    }

    // Raises the duals of the forest by the smallest slack, which brings at
    // least one column to reduced cost 0. Returns true on a breakthrough.
    bool new_zero(std::size_t &k, std::size_t &hit) {
        std::int64_t s = std::numeric_limits<std::int64_t>::max();
        for (std::size_t l = 0; l < n; ++l)
            if (slack[l] != 0 && slack[l] < s) s = slack[l];
        for (std::size_t i = 0; i < t; ++i) rowDual[frontier[i]] += s;
        const std::size_t explored = t;
        for (std::size_t l = 0; l < n; ++l) {
            if (slack[l] == 0) {
                colOffset[l] += s;
                continue;
            }
            slack[l] -= s;
            if (slack[l] != 0) continue;
            const std::int32_t row = source_of(l, explored);
            if (row < 0) continue;
            if (colToRow[l] < 0) {
                // The search ends here; the forest columns not yet passed
                // still take their share of s, so the duals stay feasible.
                for (std::size_t j = l + 1; j < n; ++j)
                    if (slack[j] == 0) colOffset[j] += s;
                k = static_cast<std::size_t>(row);
                hit = l;
                return true;
            }
            colParent[l] = row;
            enter(colToRow[l]);
        }
        return false;
    }

    // The forest row that offers column l a zero. The recorded slackSource is
    // that row unless the column was never reached (see kUnreached): then
    // the recorded row may be stale, and the explored rows are asked. If none
    // of them offers a zero, the column stays out with its true slack and -1
    // is returned.
    std::int32_t source_of(std::size_t l, std::size_t explored) {
        const std::int32_t k = slackSource[l];
        if (stamp[k] == stage && reduced(static_cast<std::size_t>(k), l) == 0) return k;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        std::int32_t from = -1;
        for (std::size_t i = 0; i < explored; ++i) {
            const std::int64_t d = reduced(static_cast<std::size_t>(frontier[i]), l);
            if (d < best) {
                best = d;
                from = frontier[i];
            }
        }
        if (best == 0) return from;
        slack[l] = best;
        slackSource[l] = from;
        return -1;
    }

    void augment(std::size_t k, std::size_t l) {
        for (;;) {
            const std::int32_t j = rowToCol[k];
            rowToCol[k] = static_cast<std::int32_t>(l);
            colToRow[l] = static_cast<std::int32_t>(k);
            if (j < 0) return;
            k = static_cast<std::size_t>(colParent[j]);
            l = static_cast<std::size_t>(j);
        }
    }

    // slackSource is deliberately kept from the previous search: see kUnreached.
    void new_stage() {
        for (std::size_t l = 0; l < n; ++l) {
            colParent[l] = -1;
            slack[l] = kUnreached;
        }
        ++stage;
        t = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (rowToCol[k] < 0) enter(static_cast<std::int32_t>(k));
        q = 0;
    }
};

}  // namespace

bool solve(HungarianProblem &problem) noexcept {
    if (!problem.cost || !problem.assignment) return false;
    if (problem.rows <= 0) return true;
    const std::size_t n = static_cast<std::size_t>(problem.rows);

    Scratch<std::int32_t> rowToCol, frontier, slackSource, stamp, colToRow, colParent;
    Scratch<std::int64_t> rowDual, colOffset, colReduction, slack;
    if (!(rowToCol = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(frontier = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(rowDual = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(slackSource = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(colToRow = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(colParent = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(colOffset = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(slack = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(colReduction = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(stamp = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;

    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) problem.assignment[k][l] = 0;

    Solver solver{problem.cost, n, rowToCol.get(), frontier.get(), slackSource.get(), stamp.get(),
                  colToRow.get(), colParent.get(), rowDual.get(), colOffset.get(),
                  colReduction.get(), slack.get()};
    solver.run();

    enforce(problem, Certificate{rowDual.get(), colOffset.get(), colReduction.get(), rowToCol.get()});

    for (std::size_t k = 0; k < n; ++k) {
        problem.assignment[k][rowToCol[k]] = 1;
        std::int32_t *row = problem.cost[k];
        for (std::size_t l = 0; l < n; ++l)
            row[l] = saturate(std::int64_t{row[l]} + colOffset[l] - rowDual[k]);
    }
    return true;
}

}  // namespace quorvex::assign
