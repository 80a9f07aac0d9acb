\name{connected_components}
\alias{connected_components}
\title{Weakly or strongly connected components of a graph}
\description{
  Labels the connected components of the graph whose adjacency matrix is
  \code{adjacency}, where \code{adjacency[i, j]} not 0 is an edge from
  \code{i} to \code{j}. Weak components join \code{i} and \code{j} when
  either entry is an edge, whatever the direction; strong components join
  them when each node reaches the other along the edges' directions.
}
\usage{
connected_components(adjacency, mode = c("weak", "strong"))
}
\arguments{
  \item{adjacency}{a square numeric or logical matrix, or a square sparse
    matrix of package \pkg{Matrix} of any class (symmetric and triangular
    storage is expanded, pattern matrices read as 1, duplicate triplets are
    summed). An entry is an edge when it is not 0; \code{Inf} is an edge.
    \code{NA} and \code{NaN} entries are refused.}
  \item{mode}{\code{"weak"} or \code{"strong"}, as in
    \code{igraph::components}.}
}
\value{
  A list with the parts that \code{igraph::components} returns, as integer
  vectors, with igraph's partition for the same \code{mode}:
  \item{membership}{the component of each node, \code{1 .. no}, numbered in
    the order of each component's smallest node;}
  \item{csize}{the number of nodes in each component;}
  \item{no}{the number of components.}
}
\details{
  Dense and sparse matrices alike are read once into compressed rows, so the
  time is proportional to the number of nodes plus the number of non-zero
  entries (after one pass over a dense matrix). Strong components are found
  without recursion, so graphs of any depth are fine.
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
# 1 -> 2 -> 3 -> 1 is one strong component, 4 another
b <- matrix(0, 4, 4)
b[1, 2] <- b[2, 3] <- b[3, 1] <- b[3, 4] <- 1
connected_components(b, mode = "strong")$membership

}
