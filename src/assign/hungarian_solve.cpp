// The Hungarian method in its forest-and-slack form. Every choice (which
// column a row takes in the greedy start, which forest row a column hangs
// from, which zero ends a search) follows a fixed scan order, so callers get
// the same optimum every time, ties included. The arithmetic is 64-bit: on
// costs whose sums and differences fit in 32 bits the values are the same as
// 32-bit arithmetic would give, and no int32 input can overflow.
#include "assign/hungarian.h"

#include "scratch.h"

#include <algorithm>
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
    // Used only by the shortcut through the unmatched rows (see roots_phase).
    std::int32_t *bestRoot;
    std::int64_t *bestKey, *events;
    bool shortcut;

    // false when the shortcut had to give up; the state is then spent and
    // the caller runs again without it.
    bool run() {
        reduce_columns();
        std::size_t unmatched = greedy_start();
        stage = 1;
        for (std::size_t i = 0; i < t; ++i) stamp[frontier[i]] = stage;
        if (shortcut && unmatched != 0) root_minima();
        while (unmatched != 0) {
            std::size_t k = 0, l = 0;
            if (!search(k, l)) return false;
            const std::int32_t root = augment(k, l);
            if (--unmatched == 0) break;
            new_stage(root);
        }
        return true;
    }

    std::size_t t = 0;  // rows in the forest: frontier[0 .. t-1]
    std::size_t q = 0;  // rows of the forest explored so far
    std::int32_t stage = 0;
    std::int64_t raised = 0;       // sum of every dual step: each unmatched row got all of them
    std::int64_t stageRaised = 0;  // sum of the dual steps of this search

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
    // sets that row and column. false when the shortcut gives up.
    bool search(std::size_t &k, std::size_t &l) {
        for (;;) {
            if (shortcut && q == 0 && roots_phase(k, l)) return true;
            while (q < t) {
                k = static_cast<std::size_t>(frontier[q]);
                if (explore(k, l)) return true;
                ++q;
            }
            switch (new_zero(k, l)) {
            case Zero::breakthrough: return true;
            case Zero::give_up: return false;
            case Zero::grown: break;
            }
        }
    }

    // Every search starts by exploring all unmatched rows, in ascending
    // order, and they have all taken every dual step so far. So for one
    // column their reduced costs keep the order of cost[r][l] - (rowDual[r] -
    // raised), which changes only when a row gets matched: a column's best
    // unmatched row (the first at the minimum, as the scan would take) is
    // kept across searches, and the scan's outcome is read off it.
    //
    // The one thing this does not reproduce is the slackSource the scan
    // leaves behind in columns where it never improved a slack; a column
    // whose every offer is 2147483647 or more reads that value (see
    // kUnreached), and new_zero() gives up before that happens.
    std::int64_t root_key(std::size_t r, std::size_t l) const {
        return std::int64_t{cost[r][l]} - (rowDual[r] - raised);
    }

    void root_minima() {
        for (std::size_t l = 0; l < n; ++l) {
            bestKey[l] = std::numeric_limits<std::int64_t>::max();
            bestRoot[l] = -1;
        }
        for (std::size_t i = 0; i < t; ++i) {
            const std::size_t r = static_cast<std::size_t>(frontier[i]);
            for (std::size_t l = 0; l < n; ++l) {
                const std::int64_t key = root_key(r, l);
                if (key < bestKey[l]) {
                    bestKey[l] = key;
                    bestRoot[l] = static_cast<std::int32_t>(r);
                }
            }
        }
    }

    // The row `gone` is matched now: columns whose best unmatched row it was
    // look among the rows still unmatched (frontier[0 .. t-1]).
    void drop_root(std::int32_t gone) {
        for (std::size_t l = 0; l < n; ++l) {
            if (bestRoot[l] != gone) continue;
            bestKey[l] = std::numeric_limits<std::int64_t>::max();
            bestRoot[l] = -1;
            for (std::size_t i = 0; i < t; ++i) {
                const std::size_t r = static_cast<std::size_t>(frontier[i]);
                const std::int64_t key = root_key(r, l);
                if (key < bestKey[l]) {
                    bestKey[l] = key;
                    bestRoot[l] = frontier[i];
                }
            }
        }
    }

    // The exploration of all unmatched rows at the start of a search. The
    // scan would stop at the first (row, column) offering a free column a
    // zero; otherwise every column takes its smallest offer, and the
    // matched columns offered a zero join the forest in (row, column) order.
    bool roots_phase(std::size_t &k, std::size_t &hit) {
        const std::int64_t none = std::numeric_limits<std::int64_t>::max();
        std::int64_t firstFree = none;
        std::size_t zeros = 0;
        for (std::size_t l = 0; l < n; ++l) {
            const std::int64_t del = bestKey[l] + colOffset[l] - raised;
            const std::int64_t at = std::int64_t{bestRoot[l]} * static_cast<std::int64_t>(n) +
                                    static_cast<std::int64_t>(l);
            if (del == 0) {
                if (colToRow[l] < 0) {
                    firstFree = std::min(firstFree, at);
                } else {
                    events[zeros++] = at;
                }
            } else if (del < slack[l]) {
                slack[l] = del;
                slackSource[l] = bestRoot[l];
            }
        }
        if (firstFree != none) {
            k = static_cast<std::size_t>(firstFree / static_cast<std::int64_t>(n));
            hit = static_cast<std::size_t>(firstFree % static_cast<std::int64_t>(n));
            return true;
        }
        std::sort(events, events + zeros);
        q = t;
        for (std::size_t e = 0; e < zeros; ++e) {
            const std::size_t l = static_cast<std::size_t>(events[e] % static_cast<std::int64_t>(n));
            slack[l] = 0;
            colParent[l] = static_cast<std::int32_t>(events[e] / static_cast<std::int64_t>(n));
            enter(colToRow[l]);
        }
        return false;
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

    enum class Zero { grown, breakthrough, give_up };

    // Raises the duals of the forest by the smallest slack, which brings at
    // least one column to reduced cost 0.
    Zero new_zero(std::size_t &k, std::size_t &hit) {
        std::int64_t s = std::numeric_limits<std::int64_t>::max();
        for (std::size_t l = 0; l < n; ++l)
            if (slack[l] != 0 && slack[l] < s) s = slack[l];
        // A column no offer has lowered in this search holds exactly
        // kUnreached - stageRaised (every lowered slack is below that); if
        // such a column is about to reach 0, its slackSource is read.
        if (shortcut && s == kUnreached - stageRaised) return Zero::give_up;
        raised += s;
        stageRaised += s;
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
                return Zero::breakthrough;
            }
            colParent[l] = row;
            enter(colToRow[l]);
        }
        return Zero::grown;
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

    // Returns the unmatched row the path started from.
    std::int32_t augment(std::size_t k, std::size_t l) {
        for (;;) {
            const std::int32_t j = rowToCol[k];
            rowToCol[k] = static_cast<std::int32_t>(l);
            colToRow[l] = static_cast<std::int32_t>(k);
            if (j < 0) return static_cast<std::int32_t>(k);
            k = static_cast<std::size_t>(colParent[j]);
            l = static_cast<std::size_t>(j);
        }
    }

    // slackSource is deliberately kept from the previous search: see kUnreached.
    void new_stage(std::int32_t matchedRoot) {
        for (std::size_t l = 0; l < n; ++l) {
            colParent[l] = -1;
            slack[l] = kUnreached;
        }
        ++stage;
        stageRaised = 0;
        t = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (rowToCol[k] < 0) enter(static_cast<std::int32_t>(k));
        q = 0;
        if (shortcut) drop_root(matchedRoot);
    }
};

}  // namespace

bool solve(HungarianProblem &problem, bool shortcut) noexcept {
    if (!problem.cost || !problem.assignment) return false;
    if (problem.rows <= 0) return true;
    const std::size_t n = static_cast<std::size_t>(problem.rows);

    Scratch<std::int32_t> rowToCol, frontier, slackSource, stamp, colToRow, colParent, bestRoot;
    Scratch<std::int64_t> rowDual, colOffset, colReduction, slack, bestKey, events;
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
    if (!(bestRoot = try_scratch<std::int32_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(bestKey = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;
    if (!(events = try_scratch<std::int64_t>(n))) return report_out_of_memory(kSolve, __LINE__), false;

    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) problem.assignment[k][l] = 0;

    // First with the shortcut through the unmatched rows; in the rare case
    // where it gives up, again from the start without it (slackSource and
    // stamp must start zero-filled).
    for (const bool first : {true, false}) {
        Solver solver{problem.cost, n, rowToCol.get(), frontier.get(), slackSource.get(),
                      stamp.get(), colToRow.get(), colParent.get(), rowDual.get(),
                      colOffset.get(), colReduction.get(), slack.get(), bestRoot.get(),
                      bestKey.get(), events.get(), shortcut && first};
        if (solver.run()) break;
        std::fill_n(slackSource.get(), n, 0);
        std::fill_n(stamp.get(), n, 0);
    }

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
