// Assignment on real costs of any shape: shortest augmenting paths on row and
// column duals, the costs read in place, O(rows + cols) scratch besides an
// optional transposed copy of a tall matrix.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex::assign::real {

// The rows x cols matrix of a call, row-major and read in place, as the solver
// minimises it: every entry negated when maximising (negation is exact, so a
// maximised total is the negated minimum bit for bit). +inf is then a
// forbidden cell.
struct Costs {
    const double *cells;
    std::size_t rows;
    std::size_t cols;
    bool negate;

    double at(std::size_t i, std::size_t j) const noexcept {
        const double c = cells[i * cols + j];
        return negate ? -c : c;
    }
};

// What one pass over the costs finds: valid when no entry is NaN or the
// infinity that is not the forbidden one, and the finite entries span a
// finite max - min; magnitude is the largest |finite entry| (0 when none).
struct Summary {
    bool valid;
    double magnitude;
};
Summary summarise(const Costs &costs) noexcept;

// The self-check's bound on reduced costs (see tolerance.cpp for why it
// holds): 8 (rows + cols)^2 2^-52 magnitude.
double tolerance(const Costs &costs, double magnitude) noexcept;

// A result and its dual certificate, in the orientation of the call: the
// 0-based column of each row (-1 for none) and the 0-based row of each column
// (-1 for none), the witness that the choice is an injection.
struct Certificate {
    const double *rowDual;
    const double *colDual;
    const std::int32_t *rowToCol;
    const std::int32_t *colToRow;
};

// True when, with reduced cost c - rowDual - colDual and every bound tau:
// (a) no allowed cell's reduced cost is below -tau; (b) every chosen cell is
// allowed and its reduced cost within tau of 0; (c) min(rows, cols) cells are
// chosen, no two in a line (every line of the shorter side chosen once); (d)
// every line of the longer side has its dual <= tau, and within tau of 0
// where no cell is chosen in it. The total is then within 2 max(rows, cols)
// tau of the optimum. Square: (d) is empty.
bool certifies(const Costs &costs, const Certificate &c, double tau) noexcept;

// Statuses of the solve, as the C edge writes them.
enum class Result : int { solved, out_of_memory, infeasible, failed_check };

// How a tall matrix (rows > cols) is read: through a transposed copy where
// that pays (rows < 4 cols) and can be obtained, in place otherwise; or
// always in place.
enum class TallReading : int { copy, in_place };

// Solves a valid problem with rows, cols >= 1 and writes rowToCol (1-based
// column, 0 for a row left out) only when the result is solved and certified.
Result solve(const Costs &costs, double tau, std::int32_t *rowToCol, TallReading tall = TallReading::copy) noexcept;

}  // namespace quorvex::assign::real
