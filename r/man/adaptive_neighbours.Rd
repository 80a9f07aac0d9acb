\name{adaptive_neighbours}
\alias{adaptive_neighbours}
\title{Adaptive neighbour selection}
\description{
  Chooses for every point its own set of neighbours, so that their number
  varies from point to point. Of the \code{k_max} nearest other points, in
  Euclidean distance and nearest first, a candidate is kept unless a nearer
  candidate \code{c} lies between: when the cosine of the angle at \code{c}
  in the triangle (point, \code{c}, candidate) is below
  \code{-angle_limit}. Rejected candidates come back, nearest first, until
  \code{k_min} are kept. Last, far members are dropped from the end (never
  below \code{k_min}) while their distance over the mean distance of the
  kept set is at least 1.5, or, with \code{weights}, their weight over the
  mean weight at least 1.8.
}
\usage{
adaptive_neighbours(x, k_min, k_max, angle_limit = 0, weights = NULL, cores = 1L)
}
\arguments{
  \item{x}{the points, one a row: a numeric matrix (or data frame) of
    finite coordinates; a numeric vector is points in one dimension.}
  \item{k_min, k_max}{whole numbers with
    \code{0 <= k_min <= k_max <= nrow(x) - 1}.}
  \item{angle_limit}{one number, not \code{NA} or \code{NaN}. 0 rejects a
    candidate seen from a nearer one at more than 90 degrees from the
    point; 1 (or more) rejects nearly nothing; a negative value rejects more
    (-0.5: angles above 60 degrees).}
  \item{weights}{\code{NULL}, or an n x n matrix (or a \code{dist} object)
    of finite values:
    \code{weights[i, j]} is the measure of neighbour \code{j} for point
    \code{i} in the trimming, instead of the distance.}
  \item{cores}{a whole number >= 1: the rows are shared out in one block
    per core among forked processes (\code{parallel::mclapply}); the result
    is the same for any number of cores. Each block builds its own spatial
    index, about a tenth of the time of the whole selection. Must be 1 on
    Windows.}
}
\value{
  An n x \code{k_max} integer matrix: row \code{i} lists the neighbours of
  point \code{i} (row numbers of \code{x}), the kept candidates nearest
  first, then the ones brought back, then \code{NA}.
}
\details{
  Equal distances come in a fixed order. Memory is \eqn{O(n \cdot dim + n +
  k_{max})} without \code{weights}; the nearest candidates come from a k-d
  tree where that is faster.
}
\seealso{\code{\link{nearest_neighbours}}}
\examples{
line <- matrix(0:3, ncol = 1)              # four points on a line
adaptive_neighbours(line, k_min = 1, k_max = 3)
adaptive_neighbours(line, k_min = 3, k_max = 3)
set.seed(1)
x <- matrix(runif(200), ncol = 2)
table(rowSums(!is.na(adaptive_neighbours(x, 2, 8))))   # sizes of the sets
}
