\name{nearest_neighbours}
\alias{nearest_neighbours}
\title{k nearest neighbours}
\description{
  The \code{k} nearest other points of every point in Euclidean distance,
  nearest first, as \code{dbscan::kNN} gives them.
}
\usage{
nearest_neighbours(x, k, cores = 1L)
}
\arguments{
  \item{x}{the points, one a row: a numeric matrix (or data frame) of
    finite coordinates; a numeric vector is points in one dimension.}
  \item{k}{a whole number, \code{0 <= k <= nrow(x) - 1}.}
  \item{cores}{a whole number >= 1: the rows are shared out in one block
    per core among forked processes (\code{parallel::mclapply}); the result
    is the same for any number of cores. Each block builds its own spatial
    index, about a tenth of the time of the whole selection. Must be 1 on
    Windows.}
}
\value{
  A list of two n x \code{k} matrices:
  \item{id}{the row numbers of the neighbours, nearest first (the point
    itself is not among them);}
  \item{dist}{their distances.}
}
\details{
  This is \code{\link{adaptive_neighbours}} with \code{k_min = k_max = k}
  and \code{angle_limit = Inf}, which keeps all \code{k} nearest in order
  (with the limit 1, rounding puts some cosines just below -1 and screens
  candidates out of order). Equal distances come in a fixed order.
}
\examples{
set.seed(1)
x <- matrix(rnorm(30), ncol = 3)
nearest_neighbours(x, 2)
}
