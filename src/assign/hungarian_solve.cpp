// The Hungarian method in its O(n^3) form with a search forest and one slack
// per column, as textbooks give it (Papadimitriou and Steiglitz,
// Combinatorial Optimization, 1982, section 11.2; Lawler, Combinatorial
// Optimization: Networks and Matroids, 1976, chapter 5). Its steps, as the
// functions below carry them out:
//    1. obtain the workspace and clear the assignment;
//    2. column reduction: each column's minimum is kept aside;
//    3. every column free, outside the forest and unreached;
//    4. greedy start: each row takes the lowest free column at its minimum;
//       the rows that find none are the roots of the first search;
//    5. stop when every row is matched;
//    6. explore: each forest row, in the order it joined, offers every column
//       outside the forest its reduced cost; a zero on a free column is a
//       breakthrough, a zero on a matched column brings the column and its
//       row into the forest, any other offer may lower the column's slack;
//    7. dual step: once every forest row is explored, the forest's duals rise
//       by the smallest slack, which brings at least one column to zero;
//    8. augment along the forest path that ends at the breakthrough;
//    9. a new search from the rows still unmatched (step 6), or stop;
//   10. self-check against the dual certificate;
//   11. write-back: the chosen cells, and the reduced costs into the record.
//
// Every choice (which column a row takes in the greedy start, which forest
// row a column hangs from, which zero ends a search) follows a fixed scan
// order, so callers get the same optimum every time, ties included. The
// arithmetic is 64-bit: on costs whose sums and differences fit in 32 bits
// the values are the same as 32-bit arithmetic would give, and no int32
// input can overflow.
#include "assign/hungarian.h"
#include "assign/hungarian_forest.h"
#include "assign/hungarian_root_minima.h"

#include "bounds.h"
#include "scratch.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace quorvex::assign {

namespace {

constexpr const char *kSolve = "hungarian_solve";

enum class Run { solved, gave_up };

// Steps 2 to 9 on the record's cost matrix, which it only reads. `Roots`
// explores the unmatched rows at the start of each search: ScanRoots for the
// plain method, RootMinima for the shortcut (which may give up).
template <class Roots>
class Method {
public:
    Method(const HungarianProblem &problem, Workspace &w)
        : f_{problem.cost, static_cast<std::size_t>(problem.rows), w}, roots_(w) {}

    Run run() {
        reduce_columns();
        std::size_t unmatched = greedy_start();
        if (unmatched == 0) return Run::solved;
        roots_.start(f_);
        for (;;) {
            const std::optional<Cell> hit = search();
            if (!hit) return Run::gave_up;
            const std::int32_t root = augment(*hit);
            if (--unmatched == 0) return Run::solved;
            new_search(root);
        }
    }

private:
    Forest f_;
    Roots roots_;

    // Steps 2 and 3. The column minima are kept aside instead of being
    // subtracted from the record: cost - min needs 33 bits on int32 costs.
    void reduce_columns() {
        Workspace &w = f_.w;
        for (std::size_t l = 0; l < f_.n; ++l) w.colReduction[l] = f_.cost[0][l];
        for (std::size_t k = 1; k < f_.n; ++k)
            for (std::size_t l = 0; l < f_.n; ++l)
                if (f_.cost[k][l] < w.colReduction[l]) w.colReduction[l] = f_.cost[k][l];
        for (std::size_t l = 0; l < f_.n; ++l) {
            w.colToRow[l] = -1;
            w.colParent[l] = -1;
            w.colOffset[l] = -w.colReduction[l];
            w.slack[l] = kUnreached;
        }
    }

    // Step 4. Returns the number of rows left unmatched, the first forest.
    std::size_t greedy_start() {
        Workspace &w = f_.w;
        auto column_reduced = [&](std::size_t k, std::size_t l) {
            return std::int64_t{f_.cost[k][l]} + w.colOffset[l];
        };
        f_.stage = 1;
        f_.t = 0;
        for (std::size_t k = 0; k < f_.n; ++k) {
            std::int64_t s = column_reduced(k, 0);
            for (std::size_t l = 1; l < f_.n; ++l) s = std::min(s, column_reduced(k, l));
            w.rowDual[k] = s;
            w.rowToCol[k] = -1;
            for (std::size_t l = 0; l < f_.n; ++l)
                if (w.colToRow[l] < 0 && column_reduced(k, l) == s) {
                    w.rowToCol[k] = static_cast<std::int32_t>(l);
                    w.colToRow[l] = static_cast<std::int32_t>(k);
                    break;
                }
            if (w.rowToCol[k] < 0) f_.enter(static_cast<std::int32_t>(k));
        }
        f_.q = 0;
        return f_.t;
    }

    // Steps 6 and 7 until a breakthrough. Empty when the shortcut gives up.
    std::optional<Cell> search() {
        if (const std::optional<Cell> hit = roots_.explore_roots(f_)) return hit;
        for (;;) {
            for (; f_.q < f_.t; ++f_.q)
                if (const std::optional<Cell> hit = explore(static_cast<std::size_t>(f_.w.frontier[f_.q]))) return hit;
            const DualStep step = raise_duals();
            if (step.kind == DualStep::breakthrough) return step.at;
            if (step.kind == DualStep::gave_up) return std::nullopt;
        }
    }

    // Step 6 for forest row k. A column already in the forest has slack 0
    // and no reduced cost is negative, so the one comparison also skips the
    // forest. Columns go in blocks whose offers are tested without branching
    // first: most rows improve few slacks.
    std::optional<Cell> explore(std::size_t k) {
        const std::size_t n = f_.n;
        const std::int32_t *row = f_.cost[k];
        const std::int64_t s = f_.w.rowDual[k];
        const std::int64_t *colOffset = f_.w.colOffset.get();
        const std::int64_t *slack = f_.w.slack.get();
        constexpr std::size_t kBlock = 8;
        std::size_t l = 0;
        for (; l + kBlock <= n; l += kBlock) {
            bool any = false;
            // Counted from the block's start, so that the block unrolls.
            for (std::size_t j = 0; j < kBlock; ++j)
                any |= std::int64_t{row[l + j]} + colOffset[l + j] - s < slack[l + j];
            if (any)
                if (const std::optional<std::size_t> col = offer(k, l, l + kBlock)) return Cell{k, *col};
        }
        if (const std::optional<std::size_t> col = offer(k, l, n)) return Cell{k, *col};
        return std::nullopt;
    }

    // The offers of row k to columns from..to-1; the free column offered a
    // zero, if any.
    std::optional<std::size_t> offer(std::size_t k, std::size_t from, std::size_t to) {
        Workspace &w = f_.w;
        const std::int32_t *row = f_.cost[k];
        const std::int64_t s = w.rowDual[k];
        const std::int64_t *colOffset = w.colOffset.get();
        std::int64_t *slack = w.slack.get();
        for (std::size_t l = from; l < to; ++l) {
            const std::int64_t del = std::int64_t{row[l]} + colOffset[l] - s;
            if (del >= slack[l]) continue;
            if (del != 0) {
                slack[l] = del;
                w.slackSource[l] = static_cast<std::int32_t>(k);
            } else if (w.colToRow[l] < 0) {
                return l;
            } else {
                slack[l] = 0;
                w.colParent[l] = static_cast<std::int32_t>(k);
                f_.enter(w.colToRow[l]);
            }
        }
        return std::nullopt;
    }

    struct DualStep {
        enum Kind { grown, breakthrough, gave_up } kind;
        Cell at;
    };

    // Step 7.
    DualStep raise_duals() {
        Workspace &w = f_.w;
        std::int64_t s = std::numeric_limits<std::int64_t>::max();
        for (std::size_t l = 0; l < f_.n; ++l)
            if (w.slack[l] != 0 && w.slack[l] < s) s = w.slack[l];
        if (roots_.gives_up(f_, s)) return {DualStep::gave_up, {}};
        f_.raised += s;
        f_.stageRaised += s;
        for (std::size_t i = 0; i < f_.t; ++i) w.rowDual[w.frontier[i]] += s;
        const std::size_t explored = f_.t;
        for (std::size_t l = 0; l < f_.n; ++l) {
            if (w.slack[l] == 0) {
                w.colOffset[l] += s;
                continue;
            }
            w.slack[l] -= s;
            if (w.slack[l] != 0) continue;
            const std::int32_t row = source_of(l, explored);
            if (row < 0) continue;
            if (w.colToRow[l] < 0) {
                // The search ends here; the forest columns not yet passed
                // still take their share of s, so the duals stay feasible.
                for (std::size_t j = l + 1; j < f_.n; ++j)
                    if (w.slack[j] == 0) w.colOffset[j] += s;
                return {DualStep::breakthrough, Cell{static_cast<std::size_t>(row), l}};
            }
            w.colParent[l] = row;
            f_.enter(w.colToRow[l]);
        }
        return {DualStep::grown, {}};
    }

    // The forest row that offers column l a zero. The recorded slackSource is
    // that row unless the column was never reached (see kUnreached): then
    // the recorded row may be stale, and the explored rows are asked. If none
    // of them offers a zero, the column stays out with its true slack and -1
    // is returned.
    std::int32_t source_of(std::size_t l, std::size_t explored) {
        Workspace &w = f_.w;
        const std::int32_t k = w.slackSource[l];
        if (w.stamp[k] == f_.stage && f_.reduced(static_cast<std::size_t>(k), l) == 0) return k;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        std::int32_t from = -1;
        for (std::size_t i = 0; i < explored; ++i) {
            const std::int64_t d = f_.reduced(static_cast<std::size_t>(w.frontier[i]), l);
            if (d < best) {
                best = d;
                from = w.frontier[i];
            }
        }
        if (best == 0) return from;
        w.slack[l] = best;
        w.slackSource[l] = from;
        return -1;
    }

    // Step 8. Returns the unmatched row the path started from.
    std::int32_t augment(Cell at) {
        Workspace &w = f_.w;
        std::size_t k = at.row, l = at.col;
        for (;;) {
            QUORVEX_BOUND(k < f_.n && l < f_.n);
            const std::int32_t j = w.rowToCol[k];
            w.rowToCol[k] = static_cast<std::int32_t>(l);
            w.colToRow[l] = static_cast<std::int32_t>(k);
            if (j < 0) return static_cast<std::int32_t>(k);
            k = static_cast<std::size_t>(w.colParent[j]);
            l = static_cast<std::size_t>(j);
        }
    }

    // Step 9. slackSource is deliberately kept from the previous search: see
    // kUnreached.
    void new_search(std::int32_t matchedRoot) {
        Workspace &w = f_.w;
        for (std::size_t l = 0; l < f_.n; ++l) {
            w.colParent[l] = -1;
            w.slack[l] = kUnreached;
        }
        ++f_.stage;
        f_.stageRaised = 0;
        f_.t = 0;
        for (std::size_t k = 0; k < f_.n; ++k)
            if (w.rowToCol[k] < 0) f_.enter(static_cast<std::int32_t>(k));
        f_.q = 0;
        roots_.matched(f_, matchedRoot);
    }
};

}  // namespace

Outcome obtain(Workspace &w, std::size_t n) noexcept {
    // The outcome names the line of the array that could not be obtained,
    // so each one sits on a line of its own.
    int failed = 0;
    const auto got = [&]<class T>(Scratch<T> &array, int line) {
        array = try_scratch<T>(n);
        if (!array) failed = line;
        return static_cast<bool>(array);
    };
    // One allocation a line, since the outcome names the line.
    // clang-format off
    const bool all = got(w.rowToCol, __LINE__) &&
                     got(w.frontier, __LINE__) &&
                     got(w.rowDual, __LINE__) &&
                     got(w.slackSource, __LINE__) &&
                     got(w.colToRow, __LINE__) &&
                     got(w.colParent, __LINE__) &&
                     got(w.colOffset, __LINE__) &&
                     got(w.slack, __LINE__) &&
                     got(w.colReduction, __LINE__) &&
                     got(w.stamp, __LINE__) &&
                     got(w.bestRoot, __LINE__) &&
                     got(w.bestKey, __LINE__) &&
                     got(w.events, __LINE__);
    // clang-format on
    return all ? kSolved : out_of_memory(kSolve, failed);
}

Outcome solve(HungarianProblem &problem, bool shortcut) noexcept {
    if (!problem.cost || !problem.assignment || problem.rows <= 0) return kSolved;
    const std::size_t n = static_cast<std::size_t>(problem.rows);

    Workspace w;
    if (const Outcome got = obtain(w, n); got.status != Status::solved) return got;
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) problem.assignment[k][l] = 0;

    if (!shortcut || Method<RootMinima>(problem, w).run() == Run::gave_up) {
        // The plain method from the start; it reads slackSource and stamp
        // before it writes them, so they start zero-filled again.
        std::fill_n(w.slackSource.get(), n, 0);
        std::fill_n(w.stamp.get(), n, 0);
        Method<ScanRoots>(problem, w).run();
    }
    return conclude(problem, Certificate{.rowDual = w.rowDual.get(),
                                         .colOffset = w.colOffset.get(),
                                         .rowToCol = w.rowToCol.get(),
                                         .colToRow = w.colToRow.get()});
}

// Steps 10 and 11.
Outcome conclude(HungarianProblem &problem, const Certificate &c) noexcept {
    if (!certifies(problem, c)) return kFailedCheck;
    const std::size_t n = problem.rows > 0 ? static_cast<std::size_t>(problem.rows) : 0;
    for (std::size_t k = 0; k < n; ++k) {
        problem.assignment[k][c.rowToCol[k]] = 1;
        std::int32_t *row = problem.cost[k];
        for (std::size_t l = 0; l < n; ++l) row[l] = saturate(std::int64_t{row[l]} + c.colOffset[l] - c.rowDual[k]);
    }
    return kSolved;
}

}  // namespace quorvex::assign
