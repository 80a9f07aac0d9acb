// Shortest augmenting paths on row and column duals. The problem is solved in
// its wide orientation: n lines of the shorter side (the "rows" of the
// search) are each matched to one of the m >= n lines of the longer side
// (its "columns"); a tall matrix is searched through its transpose. The
// reduced cost of a cell is c - u[i] - v[j] >= 0, 0 on matched cells; the
// column duals only fall, so they stay <= 0, and a column never matched
// keeps v = 0, which is what certifies a rectangle.
#include "assign/real_assignment.h"

#include "bounds.h"
#include "scratch.h"

#include <limits>
#include <utility>

namespace quorvex::assign::real {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Line i of the search and its j-th cell: a row of the matrix, or, read
// transposed (kStrided), one of its columns.
template <bool kNegate, bool kStrided>
struct Lines {
    static constexpr bool kTransposed = kStrided;
    const double *cells;
    std::size_t stride;

    const double *line(std::size_t i) const noexcept { return kStrided ? cells + i : cells + i * stride; }
    double at(const double *line, std::size_t j) const noexcept {
        const double c = kStrided ? line[j * stride] : line[j];
        return kNegate ? -c : c;
    }
};

// The search's state, n row lines and m column lines.
struct Work {
    std::size_t n, m;
    // Per row line: u, visitedDist (8 bytes each), col4row, visitedRows.
    Scratch<double> u, visitedDist;
    Scratch<std::int32_t> col4row, visitedRows;
    // Per column line: v, remShort, remV (8 bytes each), row4col, path and
    // the list remaining, remOwner, remPath.
    Scratch<double> v, remShort, remV;
    Scratch<std::int32_t> row4col, path, remaining, remOwner, remPath;

    bool obtain() noexcept {
        u = try_scratch<double>(n);
        visitedDist = try_scratch_for_overwrite<double>(n);
        col4row = try_scratch_for_overwrite<std::int32_t>(n);
        visitedRows = try_scratch_for_overwrite<std::int32_t>(n);
        if (!u || !visitedDist || !col4row || !visitedRows) return false;
        v = try_scratch<double>(m);
        remShort = try_scratch_for_overwrite<double>(m);
        remV = try_scratch_for_overwrite<double>(m);
        if (!v || !remShort || !remV) return false;
        row4col = try_scratch_for_overwrite<std::int32_t>(m);
        path = try_scratch_for_overwrite<std::int32_t>(m);
        remaining = try_scratch_for_overwrite<std::int32_t>(m);
        remOwner = try_scratch_for_overwrite<std::int32_t>(m);
        remPath = try_scratch_for_overwrite<std::int32_t>(m);
        return row4col && path && remaining && remOwner && remPath;
    }
};

// Greedy start: u[i] = the smallest cell of line i (v = 0 throughout), and
// line i takes a column of that cost when one is still free (the first free
// one, so that ties, common in integer costs, leave few rows over). One pass
// over the matrix in memory order.
template <class L>
void greedy_start(const L &c, Work &w) noexcept {
    const std::size_t n = w.n, m = w.m;
    std::int32_t *const row4col = w.row4col.get(), *const col4row = w.col4row.get();
    for (std::size_t j = 0; j < m; ++j) row4col[j] = -1;
    if constexpr (L::kTransposed) {
        // The matrix's rows are the search's columns: the minima of all
        // lines grow together, and the first column of each minimum wins.
        for (std::size_t i = 0; i < n; ++i) {
            w.u[i] = kInf;
            col4row[i] = -1;
        }
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t i = 0; i < n; ++i) {
                const double x = c.at(c.line(i), j);
                if (x < w.u[i]) {
                    w.u[i] = x;
                    col4row[i] = static_cast<std::int32_t>(j);
                }
            }
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t j = col4row[i];
            if (j >= 0 && row4col[j] < 0)
                row4col[j] = static_cast<std::int32_t>(i);
            else
                col4row[i] = -1;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const double *line = c.line(i);
            double best = kInf;
            std::int32_t at = -1;
            bool atFree = false;
            for (std::size_t j = 0; j < m; ++j) {
                const double x = c.at(line, j);
                if (x < best || (x == best && !atFree && row4col[j] < 0)) {
                    best = x;
                    at = static_cast<std::int32_t>(j);
                    atFree = row4col[j] < 0;
                }
            }
            atFree &= best != kInf;  // a tie of forbidden cells is no start
            w.u[i] = best;
            col4row[i] = atFree ? at : -1;
            if (atFree) row4col[at] = static_cast<std::int32_t>(i);
        }
    }
    // A line with every cell forbidden is left to the search, which reports it.
    for (std::size_t i = 0; i < n; ++i)
        if (w.u[i] == kInf) w.u[i] = 0.0;
}

// The start of a square problem, where column duals of either sign are
// allowed: v[j] = the smallest cell of column j; each row in turn takes the
// first free column where it reaches that smallest cell (the first free one,
// so that ties leave few rows over); then a row that took a column passes
// its second smallest c - v on to that column's dual, so that the row's
// reduced costs all grow by it (u[i] = that value, tight on its column).
template <class L>
void column_start(const L &c, Work &w) noexcept {
    const std::size_t n = w.n;
    double *const v = w.v.get();
    std::int32_t *const row4col = w.row4col.get(), *const col4row = w.col4row.get();
    for (std::size_t j = 0; j < n; ++j) {
        v[j] = kInf;
        row4col[j] = -1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double *line = c.line(i);
        for (std::size_t j = 0; j < n; ++j) {
            const double x = c.at(line, j);
            v[j] = x < v[j] ? x : v[j];
        }
    }
    for (std::size_t j = 0; j < n; ++j)
        if (v[j] == kInf) v[j] = 0.0;  // a forbidden column: left to the searches
    for (std::size_t i = 0; i < n; ++i) {
        const double *line = c.line(i);
        col4row[i] = -1;
        w.u[i] = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            if (c.at(line, j) == v[j] && row4col[j] < 0) {
                col4row[i] = static_cast<std::int32_t>(j);
                row4col[j] = static_cast<std::int32_t>(i);
                break;
            }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t j1 = col4row[i];
        if (j1 < 0) continue;
        const double *line = c.line(i);
        double second = kInf;
        for (std::size_t j = 0; j < n; ++j) {
            const double h = j == static_cast<std::size_t>(j1) ? kInf : c.at(line, j) - v[j];
            second = h < second ? h : second;
        }
        if (second != kInf) v[j1] -= second;
    }
}

// The two smallest c - v of line i, with their columns (-1 for none); the
// first column of each value wins.
template <class L>
struct TwoSmallest {
    double first = kInf, second = kInf;
    std::int32_t firstAt = -1, secondAt = -1;
};

template <class L>
TwoSmallest<L> two_smallest(const L &c, const Work &w, std::size_t i) noexcept {
    TwoSmallest<L> t;
    const double *line = c.line(i);
    const double *v = w.v.get();
    for (std::size_t j = 0; j < w.m; ++j) {
        const double h = c.at(line, j) - v[j];
        if (h < t.second) {
            if (h < t.first) {
                t.second = t.first;
                t.secondAt = t.firstAt;
                t.first = h;
                t.firstAt = static_cast<std::int32_t>(j);
            } else {
                t.second = h;
                t.secondAt = static_cast<std::int32_t>(j);
            }
        }
    }
    return t;
}

// Augmenting row reduction: a free row takes the column of its smallest
// c - v, whose dual falls until the row's second smallest ties with it, and
// the row it displaces is served next. Two rounds over the free rows leave
// few for the searches. Only the dual of a column that becomes matched
// falls, so columns never matched keep v = 0.
template <class L>
void reduce_rows(const L &c, Work &w) noexcept {
    const std::size_t n = w.n;
    std::int32_t *const freeRows = w.visitedRows.get();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (w.col4row[i] < 0) freeRows[count++] = static_cast<std::int32_t>(i);
    for (int round = 0; round < 2 && count > 0; ++round) {
        const std::size_t listed = count;
        std::size_t k = 0, repeats = 0;
        count = 0;
        while (k < listed) {
            const std::size_t i = static_cast<std::size_t>(freeRows[k++]);
            const TwoSmallest<L> t = two_smallest(c, w, i);
            std::int32_t j = t.firstAt;
            if (j < 0 || t.second == kInf) continue;  // fewer than two allowed cells: left to the searches
            std::int32_t displaced = w.row4col[j];
            const bool lower = t.first < t.second;
            if (lower) {
                w.v[j] -= t.second - t.first;
            } else if (displaced >= 0) {
                j = t.secondAt;
                displaced = w.row4col[j];
            }
            if (displaced >= 0) w.col4row[displaced] = -1;
            w.row4col[j] = static_cast<std::int32_t>(i);
            w.col4row[i] = j;
            if (displaced < 0) continue;
            // A row displaced by a lowered dual is served at once (up to n
            // times a round, so that a round ends), else in the next round.
            if (lower && repeats++ < n)
                freeRows[--k] = displaced;
            else
                freeRows[count++] = displaced;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t j = w.col4row[i];
        if (j >= 0) w.u[i] = c.at(c.line(i), static_cast<std::size_t>(j)) - w.v[j];
    }
}

// A search that found no allowed cell out of the rows it reached is a proof
// of infeasibility when none of those rows has an allowed cell outside the
// columns reached (those rows outnumber those columns by one); otherwise
// the duals have overflowed and the result cannot be trusted.
template <class L>
Result no_path(const L &c, const Work &w, std::size_t visitedRows, std::size_t unvisited) noexcept {
    for (std::size_t k = 0; k < visitedRows; ++k) {
        const double *line = c.line(static_cast<std::size_t>(w.visitedRows[k]));
        for (std::size_t it = 0; it < unvisited; ++it)
            if (c.at(line, static_cast<std::size_t>(w.remaining[it])) != kInf) return Result::failed_check;
    }
    return Result::infeasible;
}

// One search from the free row `start` to a free column (Dijkstra's method
// on the reduced costs), then the dual update and the augmentation along the
// path. The unvisited columns are kept as a list whose entries carry what
// the scan reads (tentative distance, dual, owner, predecessor), so that the
// scan of a row runs through contiguous arrays and reads the matrix row alone
// by index; a visited column is swapped to the end of the list.
template <class L>
Result augment(const L &c, Work &w, std::size_t start) noexcept {
    const std::size_t m = w.m;
    double *const u = w.u.get(), *const v = w.v.get();
    std::int32_t *const row4col = w.row4col.get(), *const path = w.path.get();
    std::int32_t *const rem = w.remaining.get(), *const remOwner = w.remOwner.get(), *const remPath = w.remPath.get();
    double *const remShort = w.remShort.get(), *const remV = w.remV.get();
    for (std::size_t j = 0; j < m; ++j) {
        rem[j] = static_cast<std::int32_t>(j);
        remShort[j] = kInf;
        remV[j] = v[j];
        remOwner[j] = row4col[j];
    }
    std::size_t unvisited = m, visitedRows = 0;
    double minVal = 0.0;
    std::size_t i = start;
    std::int32_t sink = -1;
    while (sink < 0) {
        w.visitedRows[visitedRows] = static_cast<std::int32_t>(i);
        w.visitedDist[visitedRows++] = minVal;
        const double *line = c.line(i);
        const double base = minVal - u[i];
        const std::int32_t from = static_cast<std::int32_t>(i);
        double lowest = kInf;
        std::size_t index = m;
        for (std::size_t it = 0; it < unvisited; ++it) {
            const double r = base + c.at(line, static_cast<std::size_t>(rem[it])) - remV[it];
            double s = remShort[it];
            if (r < s) {
                s = r;
                remShort[it] = r;
                remPath[it] = from;
            }
            // Ties go to a free column: the search ends sooner.
            if (s < lowest || (s == lowest && remOwner[it] < 0)) {
                lowest = s;
                index = it;
            }
        }
        // (A free column of infinite distance may have been taken on the tie.)
        if (lowest == kInf) return no_path(c, w, visitedRows, unvisited);
        minVal = lowest;
        const std::int32_t j = rem[index];
        const std::int32_t owner = remOwner[index];
        path[j] = remPath[index];
        if (owner < 0)
            sink = j;
        else
            i = static_cast<std::size_t>(owner);
        // The visited columns gather at the end of the list.
        --unvisited;
        std::swap(rem[index], rem[unvisited]);
        std::swap(remShort[index], remShort[unvisited]);
        std::swap(remV[index], remV[unvisited]);
        std::swap(remOwner[index], remOwner[unvisited]);
        std::swap(remPath[index], remPath[unvisited]);
    }
    // A visited row was reached at the distance of the column it owned.
    u[start] += minVal;
    for (std::size_t k = 1; k < visitedRows; ++k)
        u[static_cast<std::size_t>(w.visitedRows[k])] += minVal - w.visitedDist[k];
    for (std::size_t it = unvisited; it < m; ++it) v[rem[it]] -= minVal - remShort[it];
    for (std::int32_t j = sink;;) {
        const std::int32_t r = path[j];
        QUORVEX_BOUND(r >= 0 && static_cast<std::size_t>(r) < w.n);
        row4col[j] = r;
        std::swap(w.col4row[r], j);
        if (static_cast<std::size_t>(r) == start) break;
    }
    return Result::solved;
}

template <class L>
Result search_all(const L &c, Work &w) noexcept {
    if (w.n == w.m)
        column_start(c, w);
    else
        greedy_start(c, w);
    reduce_rows(c, w);
    for (std::size_t i = 0; i < w.n; ++i) {
        if (w.col4row[i] >= 0) continue;
        const Result r = augment(c, w, i);
        if (r != Result::solved) return r;
    }
    return Result::solved;
}

template <bool kStrided>
Result search_oriented(const Costs &costs, const double *cells, std::size_t stride, Work &w) noexcept {
    if (costs.negate) return search_all(Lines<true, kStrided>{cells, stride}, w);
    return search_all(Lines<false, kStrided>{cells, stride}, w);
}

}  // namespace

Result solve(const Costs &costs, double tau, std::int32_t *rowToCol, TallReading tall) noexcept {
    const bool transposed = costs.rows > costs.cols;
    Work w{};
    w.n = transposed ? costs.cols : costs.rows;
    w.m = transposed ? costs.rows : costs.cols;
    // Measured: the searches of a nearly square tall matrix run up to three
    // times faster on rows of a copy than through strided columns, while
    // from four rows a column on the copy costs more than it saves.
    const bool copyPays = transposed && tall == TallReading::copy && costs.rows < 4 * costs.cols;
    Scratch<double> copy;
    if (copyPays) copy = try_scratch_for_overwrite<double>(costs.rows * costs.cols);
    if (!w.obtain()) return Result::out_of_memory;

    Result r;
    if (!transposed) {
        r = search_oriented<false>(costs, costs.cells, costs.cols, w);
    } else if (copy) {
        // Line i of the search (column i of the matrix) as a row of the copy.
        for (std::size_t a = 0; a < costs.rows; ++a)
            for (std::size_t b = 0; b < costs.cols; ++b) copy[b * costs.rows + a] = costs.cells[a * costs.cols + b];
        r = search_oriented<false>(costs, copy.get(), costs.rows, w);
    } else {
        r = search_oriented<true>(costs, costs.cells, costs.cols, w);
    }
    if (r != Result::solved) return r;

    const Certificate cert = transposed ? Certificate{w.v.get(), w.u.get(), w.row4col.get(), w.col4row.get()}
                                        : Certificate{w.u.get(), w.v.get(), w.col4row.get(), w.row4col.get()};
    if (!certifies(costs, cert, tau)) return Result::failed_check;
    for (std::size_t i = 0; i < costs.rows; ++i) rowToCol[i] = cert.rowToCol[i] + 1;
    return Result::solved;
}

}  // namespace quorvex::assign::real
