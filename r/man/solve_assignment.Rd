\name{solve_assignment}
\alias{solve_assignment}
\title{Linear sum assignment on integer costs}
\description{
  Chooses for each row of \code{cost} a different column so that the total
  cost is minimal (or maximal), by the Hungarian method in 32-bit integer
  arithmetic, as \code{clue::solve_LSAP} does for its input.
}
\usage{
solve_assignment(cost, maximum = FALSE)
}
\arguments{
  \item{cost}{a numeric matrix with no more rows than columns. Its entries
    must be whole numbers within the 32-bit integer range,
    \eqn{-2^{31} .. 2^{31} - 1}; negative costs are allowed. When
    maximising, \code{max(0, max(cost)) - min(cost)} must not exceed
    \eqn{2^{31} - 1}, since the solver maximises by minimising
    \code{max(0, max(cost)) - cost}. Anything else is refused with the
    reason.}
  \item{maximum}{\code{TRUE} to maximise the total.}
}
\value{
  An integer vector: for each row the column assigned to it. Among optimal
  assignments one is chosen in a fixed order.
}
\details{
  Unlike \code{clue::solve_LSAP}, which refuses negative costs and accepts
  fractions, this function accepts negative costs and refuses fractions:
  the solver is exact on integers. Scale and round fractional costs first if
  an exact optimum of the rounded problem is what is wanted.

  A solve that cannot obtain its storage raises an error of class
  \code{quorvex_out_of_memory}, and a result that fails the solver's
  optimality self-check (a fault of the solver, never seen) an error of
  class \code{quorvex_failed_check}; R goes on running in both cases.
}
\examples{
cost <- matrix(c(4, 2, 3,  1, 0, 2,  3, 5, 2), 3)   # rows 4 1 3 / 2 0 5 / 3 2 2
solve_assignment(cost)                  # 2 1 3: total 5
solve_assignment(cost, maximum = TRUE)  # 1 3 2: total 11
solve_assignment(matrix(c(-5, 3, 2, -1, 0, 7), 2))    # negative costs are fine
}
