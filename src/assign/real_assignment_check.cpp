// The costs' validity and the self-check of a real-valued assignment.
#include "assign/real_assignment.h"

#include <cmath>
#include <limits>

namespace quorvex::assign::real {

namespace {

// The smallest and largest entry other than +inf of cells[0..count-1], and
// whether one is NaN, without a branch per entry (the loop vectorises).
template <bool kNegate>
Summary summarise_cells(const double *cells, std::size_t count) noexcept {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double low = inf, high = -inf;
    bool nan = false;
    for (std::size_t e = 0; e < count; ++e) {
        const double c = kNegate ? -cells[e] : cells[e];
        nan |= c != c;
        const double finite = c == inf ? -inf : c;
        low = c < low ? c : low;
        high = finite > high ? finite : high;
    }
    // -inf, the invalid infinity of the minimised costs, is then the low.
    if (nan || low == -inf) return {false, 0.0};
    if (high == -inf) return {true, 0.0};  // every cell forbidden
    if (!std::isfinite(high - low)) return {false, 0.0};
    return {true, std::fmax(std::fabs(low), std::fabs(high))};
}

}  // namespace

Summary summarise(const Costs &costs) noexcept {
    const std::size_t cells = costs.rows * costs.cols;
    return costs.negate ? summarise_cells<true>(costs.cells, cells) : summarise_cells<false>(costs.cells, cells);
}

// Every dual moves at most once per search (min(rows, cols) searches), each
// move rounds once on a value no larger than the duals' bound, and the duals
// of a shortest-path solver stay within (rows + cols) times the largest
// |cost| (each is a sum of reduced costs along an alternating path of at
// most rows + cols cells, plus one cost). That is at most
// (rows + cols) * 2 * eps * (rows + cols) * magnitude of accumulated error
// per reduced cost, and its computation in the check rounds three times
// more: 8 (rows + cols)^2 eps magnitude covers both with room to spare,
// and is 0 where nothing rounds (all costs 0).
double tolerance(const Costs &costs, double magnitude) noexcept {
    const double lines = static_cast<double>(costs.rows) + static_cast<double>(costs.cols);
    return 8.0 * lines * lines * std::numeric_limits<double>::epsilon() * magnitude;
}

namespace {

// (c) for the shorter side `from` of `count` lines: each is chosen on a line
// of the other side (`limit` lines) whose witness points back, so no two
// share one.
bool injects(const std::int32_t *to, const std::int32_t *back, std::size_t count, std::size_t limit) noexcept {
    for (std::size_t a = 0; a < count; ++a) {
        const std::int32_t b = to[a];
        if (b < 0 || static_cast<std::size_t>(b) >= limit) return false;
        if (back[b] != static_cast<std::int32_t>(a)) return false;
    }
    return true;
}

// (d) for the longer side: a line is chosen when its witness names a line
// of the shorter side chosen on it.
bool longer_side_holds(const double *dual, const std::int32_t *back, const std::int32_t *to, std::size_t count,
                       std::size_t shorter, double tau) noexcept {
    for (std::size_t b = 0; b < count; ++b) {
        if (!(dual[b] <= tau)) return false;
        const std::int32_t a = back[b];
        const bool chosen = a >= 0 && static_cast<std::size_t>(a) < shorter && to[a] == static_cast<std::int32_t>(b);
        if (!chosen && !(std::fabs(dual[b]) <= tau)) return false;
    }
    return true;
}

}  // namespace

bool certifies(const Costs &costs, const Certificate &c, double tau) noexcept {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::size_t rows = costs.rows, cols = costs.cols;
    // (c) first: (b) reads the chosen cells through it.
    if (rows <= cols ? !injects(c.rowToCol, c.colToRow, rows, cols) : !injects(c.colToRow, c.rowToCol, cols, rows))
        return false;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const double u = c.rowDual[i];
        bool feasible = true;
        for (std::size_t j = 0; j < cols; ++j) {
            const double cell = costs.at(i, j);
            // Written so that a NaN reduced cost fails.
            feasible &= cell == inf || cell - u - c.colDual[j] >= -tau;
        }
        if (!feasible) return false;
        const std::int32_t j = c.rowToCol[i];
        if (j < 0) continue;
        if (static_cast<std::size_t>(j) >= cols) return false;
        ++chosen;
        const double cell = costs.at(i, static_cast<std::size_t>(j));
        if (!(cell != inf && std::fabs(cell - u - c.colDual[j]) <= tau)) return false;
    }
    // A tall matrix: no row beyond the columns' witnesses is chosen.
    if (chosen != (rows < cols ? rows : cols)) return false;
    if (rows < cols) return longer_side_holds(c.colDual, c.colToRow, c.rowToCol, cols, rows, tau);
    if (rows > cols) return longer_side_holds(c.rowDual, c.rowToCol, c.colToRow, rows, cols, tau);
    return true;
}

}  // namespace quorvex::assign::real
