// Plain transcription of the forest-and-slack Hungarian method in 32-bit
// arithmetic: the reference the library's solver is compared with. Its
// results mean something only while `defined` holds: every sum and difference
// stayed within int32 and every index was a valid one (the 32-bit method has
// no defined behaviour otherwise; the transcription wraps and stops instead).
#pragma once

#include <cstdint>
#include <vector>

namespace quorvex::oracle {

// One result object carries the whole computation: hungarian_build fills a square cost record, and
// hungarian_solve reduces it in place, searches for a minimum-cost matching with row and column
// duals, and verifies those duals before writing the choice. Read `defined` first, then `checked`:
// a solve abandoned midway leaves `chosen` empty while `checked` is still true.
struct HungarianResult {
    std::int32_t size = 0;
    std::vector<std::vector<std::int32_t>> cost;        // reduced costs
    std::vector<std::vector<std::int32_t>> assignment;  // 1 at the chosen cells
    std::vector<std::int32_t> chosen;                   // column chosen by each row
    bool checked = true;                                // the self-check held
    bool defined = true;                                // no overflow, no bad index
};

namespace detail {
// The builtin stores the wrapped sum even on overflow. The flag is only ever cleared here, so one
// overflow marks the whole run.
inline std::int32_t add(std::int32_t a, std::int32_t b, bool &defined) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) defined = false;
    return r;
}
inline std::int32_t sub(std::int32_t a, std::int32_t b, bool &defined) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) defined = false;
    return r;
}
}  // namespace detail

// hungarian_init: record of size max(rows, cols), input read with row stride size.
inline HungarianResult hungarian_build(const std::int32_t *costs, std::int32_t rows, std::int32_t cols,
                                       std::int32_t mode) {
    HungarianResult r;
    const std::int32_t size = cols >= rows ? cols : rows;
    r.size = size;
    r.cost.assign(size, std::vector<std::int32_t>(size, 0));
    r.assignment.assign(size, std::vector<std::int32_t>(size, 0));
    std::int32_t maxCost = 0;
    for (std::int32_t i = 0; i < size; ++i)
        for (std::int32_t j = 0; j < size; ++j) {
            // The stride is size, not cols: with 3 rows and 2 columns, cell (1, 0) is costs[3].
            // Padding cells hold 0.
            r.cost[i][j] = (i < rows && j < cols) ? costs[i * size + j] : 0;
            r.assignment[i][j] = 0;
            if (r.cost[i][j] > maxCost) maxCost = r.cost[i][j];
        }
    // Turns maximising into minimising: costs 5 and 2 with maximum 5 become 0 and 3. Padding cells
    // become maxCost, which is at least 0 because its scan starts there.
    if (mode == 1)
        for (std::int32_t i = 0; i < size; ++i)
            for (std::int32_t j = 0; j < size; ++j) r.cost[i][j] = detail::sub(maxCost, r.cost[i][j], r.defined);
    return r;
}

// hungarian_solve on a record built by hungarian_build.
inline void hungarian_solve(HungarianResult &r) {
    using detail::add;
    using detail::sub;
    bool &ok = r.defined;
    const std::int32_t m = r.size, nc = r.size;
    auto &cost = r.cost;
    const std::int32_t INF = 2147483647;
    std::vector<std::int32_t> rowToCol(m, 0), frontier(m, 0), rowDual(m, 0), slackSource(m, 0);
    std::vector<std::int32_t> colToRow(nc, 0), colParent(nc, 0), colDual(nc, 0), slack(nc, 0);
    for (auto &row : r.assignment)
        for (auto &a : row) a = 0;

    // Subtracting a column's minimum shifts every complete matching by the same amount, so the
    // best choice stays the same.
    for (std::int32_t l = 0; l < nc; ++l) {
        std::int32_t s = cost[0][l];
        for (std::int32_t k = 1; k < m; ++k)
            if (cost[k][l] < s) s = cost[k][l];
        if (s != 0)
            for (std::int32_t k = 0; k < m; ++k) cost[k][l] = sub(cost[k][l], s, ok);
    }
    // In slack, INF means no frontier row has reached the column yet, and 0 means the column is
    // already in the forest.
    for (std::int32_t l = 0; l < nc; ++l) {
        colToRow[l] = -1;
        colParent[l] = -1;
        colDual[l] = 0;
        slack[l] = INF;
    }
    std::int32_t t = 0;
    // Greedy start: each row takes the lowest free column holding its minimum, and rows left over
    // become forest roots. Costs {1,2},{1,3} reduce to {0,0},{0,1}; row 0 takes column 0, so row 1
    // goes to the frontier.
    for (std::int32_t k = 0; k < m; ++k) {
        std::int32_t s = cost[k][0];
        for (std::int32_t l = 1; l < nc; ++l)
            if (cost[k][l] < s) s = cost[k][l];
        rowDual[k] = s;
        rowToCol[k] = -1;
        for (std::int32_t l = 0; l < nc; ++l)
            if (cost[k][l] == s && colToRow[l] < 0) {
                rowToCol[k] = l;
                colToRow[l] = k;
                break;
            }
        if (rowToCol[k] < 0) frontier[t++] = k;
    }

    if (t != 0) {
        std::int32_t unmatched = t;
        std::int32_t q = 0;
        for (;;) {
            std::int32_t bk = -1, bl = -1;
            // Explore, and find new zeros, until a breakthrough.
            while (bk < 0) {
                if (!ok) return;
                // The frontier is a queue that grows while it is read: q is the next row to
                // explore, t the end.
                while (q < t && bk < 0) {
                    const std::int32_t k = frontier[q];
                    const std::int32_t s = rowDual[k];
                    for (std::int32_t l = 0; l < nc; ++l) {
                        if (slack[l] == 0) continue;
                        // The cell's reduced cost under the current duals; zero means the row can
                        // use this column at no extra cost.
                        const std::int32_t del = add(sub(cost[k][l], s, ok), colDual[l], ok);
                        if (!(del < slack[l])) continue;
                        if (del == 0) {
                            if (colToRow[l] < 0) {
                                bk = k;
                                bl = l;
                                break;
                            }
                            // A matched column joins the forest and brings in the row that owns
                            // it, which might move elsewhere.
                            slack[l] = 0;
                            colParent[l] = k;
                            if (t >= m) {
                                ok = false;
                                return;
                            }
                            frontier[t++] = colToRow[l];
                        } else {
                            slack[l] = del;
                            slackSource[l] = k;
                        }
                    }
                    q = q + 1;
                }
                if (bk >= 0) break;
                // With no zero left to follow, the smallest open slack is the least dual change
                // that creates one. Raising forest rows and forest columns by the same s keeps the
                // zeros between them.
                std::int32_t s = INF;
                for (std::int32_t l = 0; l < nc; ++l)
                    if (slack[l] != 0 && slack[l] < s) s = slack[l];
                for (std::int32_t i = 0; i < t; ++i) rowDual[frontier[i]] = add(rowDual[frontier[i]], s, ok);
                for (std::int32_t l = 0; l < nc; ++l) {
                    if (slack[l] == 0) {
                        colDual[l] = add(colDual[l], s, ok);
                        continue;
                    }
                    // With slacks 0, 3 and 5, s is 3: the first column's dual rises by 3, the
                    // second becomes a new zero, and the third drops to 2.
                    slack[l] = sub(slack[l], s, ok);
                    if (slack[l] != 0) continue;
                    const std::int32_t k = slackSource[l];
                    if (colToRow[l] < 0) {
                        // The break below skips the columns to the right, so those already in the
                        // forest get their dual raise here. Open slacks may stay stale, since they
                        // are reset before the next search.
                        for (std::int32_t j = l + 1; j < nc; ++j)
                            if (slack[j] == 0) colDual[j] = add(colDual[j], s, ok);
                        bk = k;
                        bl = l;
                        break;
                    }
                    colParent[l] = k;
                    if (t >= m) {
                        ok = false;
                        return;
                    }
                    frontier[t++] = colToRow[l];
                }
            }
            // Augment.
            std::int32_t k = bk, l = bl;
            // Walks back to a root, giving each row its new column and passing its old one to that
            // column's parent. In the example above, row 0 moves to column 1 and row 1 gets column
            // 0, for a total of 3. The step limit stops a cycle of parents.
            for (std::int32_t steps = 0;; ++steps) {
                if (k < 0 || k >= m || steps > m) {
                    ok = false;
                    return;
                }
                const std::int32_t j = rowToCol[k];
                rowToCol[k] = l;
                colToRow[l] = k;
                if (j < 0) break;
                k = colParent[j];
                l = j;
            }
            // Each augmentation matches one more row. The duals and the matching carry over, and
            // only the forest is rebuilt from the rows still unmatched.
            if (--unmatched == 0) break;
            for (std::int32_t c = 0; c < nc; ++c) {
                colParent[c] = -1;
                slack[c] = INF;
            }
            t = 0;
            for (std::int32_t row = 0; row < m; ++row)
                if (rowToCol[row] < 0) frontier[t++] = row;
            q = 0;
        }
    }

    std::int32_t raised = 0;
    // Optimality test: no cell may cost less than rowDual - colDual, and each matched cell must
    // equal it.
    for (std::int32_t k = 0; k < m; ++k) {
        for (std::int32_t l = 0; l < nc; ++l)
            if (cost[k][l] < sub(rowDual[k], colDual[l], ok)) r.checked = false;
        if (rowToCol[k] < 0 || cost[k][rowToCol[k]] != sub(rowDual[k], colDual[rowToCol[k]], ok)) r.checked = false;
    }
    for (std::int32_t l = 0; l < nc; ++l)
        if (colDual[l] != 0) ++raised;
    if (raised > m) r.checked = false;

    // Filled before the check, so a failed check leaves every row at -1 and the assignment all
    // zero.
    r.chosen.assign(m, -1);
    if (!r.checked) return;
    if (m != 0)
        for (std::int32_t k = 0; k < m; ++k) {
            r.assignment[k][rowToCol[k]] = 1;
            r.chosen[k] = rowToCol[k];
            // Applies the duals to the stored costs, which brings each chosen cell to 0 and leaves
            // the others at 0 or more.
            for (std::int32_t l = 0; l < nc; ++l) cost[k][l] = add(sub(cost[k][l], rowDual[k], ok), colDual[l], ok);
        }
}

inline HungarianResult hungarian(const std::int32_t *costs, std::int32_t rows, std::int32_t cols, std::int32_t mode) {
    HungarianResult r = hungarian_build(costs, rows, cols, mode);
    hungarian_solve(r);
    return r;
}

}  // namespace quorvex::oracle
