\name{cluster_size_histogram}
\alias{cluster_size_histogram}
\title{Sizes of the clusters of a randomised agglomerative clustering}
\description{
  Clusters n objects at random from their distances and counts the sizes of
  the final clusters, summed over \code{repeats} runs. A run starts from
  singletons and merges one pair of clusters per pass, drawn with odds that
  grow with the inverse of their mean distance; two clusters never merge
  while a distance between their members is missing. It stops when no pair
  can merge.
}
\usage{
cluster_size_histogram(d, missing = NULL, repeats = 1L, max_distance = Inf, cores = 1L)
}
\arguments{
  \item{d}{a \code{dist} object, or a square matrix that is exactly
    symmetric (\code{NA} and \code{NaN} count as equal to each other; the
    diagonal is ignored). \code{NA} and \code{NaN} are missing distances.
    \code{-Inf} is refused unless it is \code{missing}.}
  \item{missing}{\code{NULL}, or one number: distances equal to it are
    missing too.}
  \item{repeats}{the number of runs, a whole number \eqn{\ge 1}.}
  \item{max_distance}{distances above it count as missing.}
  \item{cores}{the number of processes to run the repeats in
    (\code{parallel::mclapply}; 1 on Windows).}
}
\value{
  An integer vector of length n: entry \code{s} is the number of final
  clusters of size \code{s}, summed over the runs, so
  \code{sum(seq_along(h) * h)} is \code{n * repeats}.
}
\details{
  The seed of every run is drawn from R's generator before any run starts,
  so \code{set.seed()} reproduces the result, whatever \code{cores}. A
  \code{dist} is read in place (a condensed copy of \eqn{4 n^2} bytes
  where cells must be marked missing: NA, NaN or above
  \code{max_distance}), and a run holds about \eqn{4.8 n^2} bytes of
  working storage (43 MB at n = 3000) on each core; a matrix takes about
  \eqn{9 n^2}. When that cannot be obtained the call raises an error of
  class \code{quorvex_out_of_memory}.
}
\examples{
x <- c(0, 0.4, 1.1, 5, 5.7)
set.seed(1)
cluster_size_histogram(dist(x), repeats = 10)                    # one cluster of 5 each time
cluster_size_histogram(dist(x), repeats = 10, max_distance = 2)  # {1 2 3} and {4 5}
d <- as.matrix(dist(0:3))
d[d > 1.5] <- NA                   # only neighbours on the line may merge
cluster_size_histogram(d, repeats = 20)
}
