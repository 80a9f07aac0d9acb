\name{solve_assignment}
\alias{solve_assignment}
\title{Linear sum assignment on real costs of any shape}
\description{
  Chooses \code{min(nrow(cost), ncol(cost))} cells of \code{cost}, no two
  in one row or column, so that their total is minimal (or maximal), by
  shortest augmenting paths on row and column duals, as
  \code{clue::solve_LSAP} does for its input.
}
\usage{
solve_assignment(cost, maximum = FALSE)
}
\arguments{
  \item{cost}{a numeric (double or integer) or logical matrix (\code{TRUE} costs 1) of any shape: fractional
    and negative costs are fine. An \code{Inf} cell is forbidden
    (\code{-Inf} when maximising). \code{NA}, \code{NaN}, \code{-Inf} when
    minimising and \code{Inf} when maximising are refused, and so are
    finite costs whose range \code{max - min} exceeds the largest double.}
  \item{maximum}{\code{TRUE} to maximise the total.}
}
\value{
  An integer vector: for each row the column assigned to it, \code{NA} for
  a row left out (only when there are more rows than columns). Among
  optimal assignments one is chosen in a fixed order.
}
\details{
  The total is exactly optimal where the costs and their sums are exact in
  doubles (whole numbers below \eqn{2^{50}} divided by the number of rows and columns,
  multiples of 1/8, ...), and otherwise within a bound of the order of
  \eqn{k^3 2^{-52}} times the largest absolute cost, \eqn{k} the larger
  side; every result is checked against a dual certificate of that bound
  before it is returned. The matrix is read in place, without a copy
  (an integer matrix is converted to doubles first).

  Unlike \code{clue::solve_LSAP}, which refuses negative costs and more
  rows than columns, this function takes both.

  A problem with no assignment that avoids the forbidden cells raises an
  error of class \code{quorvex_infeasible}; a solve that cannot obtain its
  storage one of class \code{quorvex_out_of_memory}; and a result that
  fails the self-check (only for costs whose sums come near
  \code{.Machine$double.xmax}) one of class
  \code{quorvex_failed_check}. R goes on running in each case.
}
\examples{
cost <- matrix(c(4, 2, 3,  1, 0, 2,  3, 5, 2), 3)   # rows 4 1 3 / 2 0 5 / 3 2 2
solve_assignment(cost)                  # 2 1 3: total 5
solve_assignment(cost, maximum = TRUE)  # 1 3 2: total 11
solve_assignment(matrix(c(-5, 3, 2, -1, 0, 7), 2))    # negative costs are fine
solve_assignment(matrix(c(0.5, Inf, 2.25, 1, 0.1, 3), 3))  # Inf is forbidden; row 3 is left out
}
