\name{connected_components}
\alias{connected_components}
\title{Weakly connected components of a graph}
\description{
  Labels the weakly connected components of the graph whose adjacency matrix
  is \code{adjacency}: nodes \code{i} and \code{j} are joined when
  \code{adjacency[i, j]} or \code{adjacency[j, i]} is not 0, whatever the
  direction of the edges.
}
\usage{
connected_components(adjacency)
}
\arguments{
  \item{adjacency}{a square numeric or logical matrix, or a square sparse
    matrix of package \pkg{Matrix} of any class (symmetric and triangular
    storage is expanded, pattern matrices read as 1, duplicate triplets are
    summed). An entry is an edge when it is not 0; \code{Inf} is an edge.
    \code{NA} and \code{NaN} entries are refused.}
}
\value{
  A list with the parts that \code{igraph::components} returns, as integer
  vectors:
  \item{membership}{the component of each node, \code{1 .. no}, numbered in
    the order of each component's smallest node;}
  \item{csize}{the number of nodes in each component;}
  \item{no}{the number of components.}
}
\details{
  Dense and sparse matrices alike are read once into compressed rows, so the
  time is proportional to the number of nodes plus the number of non-zero
  entries (after one pass over a dense matrix).
}
\seealso{\code{\link{propagation_labels}}, \code{\link{shortest_distances}}}
\examples{
a <- matrix(0, 5, 5)
a[1, 2] <- 1          # 1 -> 2
a[4, 3] <- 1          # 4 -> 3
a[5, 4] <- 0.5        # 5 -> 4
connected_components(a)

if (requireNamespace("Matrix", quietly = TRUE)) {
  s <- Matrix::sparseMatrix(i = c(1, 4, 5), j = c(2, 3, 4), x = 1, dims = c(5, 5))
  connected_components(s)$membership
}
}
