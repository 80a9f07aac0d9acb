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
    Scratch<double> u, v, shortest;
    Scratch<std::int32_t> col4row, row4col, path, remaining, visitedRows;

    bool obtain() noexcept {
        u = try_scratch<double>(n);
        col4row = try_scratch_for_overwrite<std::int32_t>(n);
        visitedRows = try_scratch_for_overwrite<std::int32_t>(n);
        if (!u || !col4row || !visitedRows) return false;
        v = try_scratch<double>(m);
        shortest = try_scratch_for_overwrite<double>(m);
        row4col = try_scratch_for_overwrite<std::int32_t>(m);
        path = try_scratch_for_overwrite<std::int32_t>(m);
        remaining = try_scratch_for_overwrite<std::int32_t>(m);
        return v && shortest && row4col && path && remaining;
    }
};

// Greedy start: u[i] = the smallest cell of line i (v = 0 throughout), and
// line i takes the first column of that cost when it is still free. One pass
// over the matrix in memory order either way.
template <class L>
void greedy_start(const L &c, Work &w) noexcept {
    const std::size_t n = w.n, m = w.m;
    for (std::size_t i = 0; i < n; ++i) {
        w.u[i] = kInf;
        w.col4row[i] = -1;
    }
    for (std::size_t j = 0; j < m; ++j) w.row4col[j] = -1;
    if constexpr (L::kTransposed) {
        // The matrix's rows are the search's columns.
        for (std::size_t j = 0; j < m; ++j) {
            for (std::size_t i = 0; i < n; ++i) {
                const double x = c.at(c.line(i), j);
                if (x < w.u[i]) {
                    w.u[i] = x;
                    w.col4row[i] = static_cast<std::int32_t>(j);
                }
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const double *line = c.line(i);
            for (std::size_t j = 0; j < m; ++j) {
                const double x = c.at(line, j);
                if (x < w.u[i]) {
                    w.u[i] = x;
                    w.col4row[i] = static_cast<std::int32_t>(j);
                }
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t j = w.col4row[i];
        if (j < 0) {
            w.u[i] = 0.0;  // every cell forbidden: the search reports it
        } else if (w.row4col[j] < 0) {
            w.row4col[j] = static_cast<std::int32_t>(i);
        } else {
            w.col4row[i] = -1;
        }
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

// One search from the free row `start` to a free column, then the dual update
// and the augmentation along the path.
template <class L>
Result augment(const L &c, Work &w, std::size_t start) noexcept {
    const std::size_t m = w.m;
    double *const u = w.u.get(), *const v = w.v.get(), *const shortest = w.shortest.get();
    std::int32_t *const row4col = w.row4col.get(), *const path = w.path.get(), *const remaining = w.remaining.get();
    for (std::size_t j = 0; j < m; ++j) {
        shortest[j] = kInf;
        remaining[j] = static_cast<std::int32_t>(j);
    }
    std::size_t unvisited = m, visitedRows = 0;
    double minVal = 0.0;
    std::size_t i = start;
    std::int32_t sink = -1;
    while (sink < 0) {
        w.visitedRows[visitedRows++] = static_cast<std::int32_t>(i);
        const double *line = c.line(i);
        const double base = minVal - u[i];
        double lowest = kInf;
        std::size_t index = m;
        for (std::size_t it = 0; it < unvisited; ++it) {
            const std::size_t j = static_cast<std::size_t>(remaining[it]);
            const double r = base + c.at(line, j) - v[j];
            if (r < shortest[j]) {
                path[j] = static_cast<std::int32_t>(i);
                shortest[j] = r;
            }
            // Ties go to a free column: the search ends sooner.
            const double s = shortest[j];
            if (s < lowest || (s == lowest && row4col[j] < 0)) {
                lowest = s;
                index = it;
            }
        }
        if (index == m) return no_path(c, w, visitedRows, unvisited);
        minVal = lowest;
        const std::int32_t j = remaining[index];
        if (row4col[j] < 0)
            sink = j;
        else
            i = static_cast<std::size_t>(row4col[j]);
        // The visited columns gather at the end of the list.
        remaining[index] = remaining[--unvisited];
        remaining[unvisited] = j;
    }
    u[start] += minVal;
    for (std::size_t k = 1; k < visitedRows; ++k) {
        const std::size_t r = static_cast<std::size_t>(w.visitedRows[k]);
        u[r] += minVal - shortest[w.col4row[r]];
    }
    for (std::size_t it = unvisited; it < m; ++it) {
        const std::size_t j = static_cast<std::size_t>(remaining[it]);
        v[j] -= minVal - shortest[j];
    }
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
    greedy_start(c, w);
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
    Scratch<double> copy;
    if (transposed && tall == TallReading::copy) copy = try_scratch_for_overwrite<double>(costs.rows * costs.cols);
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
