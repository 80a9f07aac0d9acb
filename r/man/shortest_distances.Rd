\name{shortest_distances}
\alias{shortest_distances}
\title{Shortest distances from many sources}
\description{
  Lengths of the shortest paths from each node of \code{from} to every node
  of a graph with non-negative edge lengths, by Dijkstra's method.
}
\usage{
shortest_distances(weights, from, predecessors = FALSE, limit = Inf,
                   nearest = FALSE)
}
\arguments{
  \item{weights}{a square numeric or logical matrix, or a square sparse
    matrix of package \pkg{Matrix}: \code{weights[i, j] > 0} is an edge from
    \code{i} to \code{j} of that length, and 0 is no edge. Negative,
    \code{NA} and \code{NaN} entries are refused (the method does not follow
    them). An \code{Inf} entry is an edge that no path can use.}
  \item{from}{the source nodes, whole numbers in \code{1 .. n}.}
  \item{predecessors}{\code{TRUE} to return the paths as well.}
  \item{limit}{a number \eqn{\ge 0}: a node farther than it counts as not
    reached, and the search stops there, so a small limit costs in
    proportion to what it reaches.}
  \item{nearest}{\code{TRUE} for one search from all of \code{from} at
    once: each node's distance to the nearest source and that source.}
}
\value{
  A \code{length(from)} x n matrix of distances, row \code{s} from node
  \code{from[s]}, with \code{Inf} for the nodes it cannot reach; the same as
  \code{igraph::distances(g, from, mode = "out")} on the weighted graph.

  With \code{predecessors = TRUE}, a list of
  \item{distances}{that matrix;}
  \item{predecessors}{an integer matrix of the same shape: the node before
    each node on its shortest path, \code{NA} for the source and for the
    nodes not reached;}
  \item{edge_counts}{the number of edges on each path, 0 for the source and
    \code{NA} for the nodes not reached.}
  Among paths of equal length the one found first is kept.

  With \code{nearest = TRUE}, a list of
  \item{distances}{a numeric vector of n: the distance from the nearest
    source, \code{Inf} where none reaches;}
  \item{origin}{an integer vector of n: that source (a node number),
    \code{NA} where none reaches;}
  and, with \code{predecessors = TRUE}, \code{predecessors} and
  \code{edge_counts} as vectors of n as above. A node equally near two
  sources goes to the one whose path reaches it first: nodes are settled
  in the order of their distance, then of their number, whatever the
  order of \code{from}.
}
\details{
  All sources are computed in one call on one copy of the graph. A sparse
  matrix is searched in compressed rows, in time proportional to
  \eqn{(n + m) \log n} per source for m edges. A dense matrix with at most
  half of its entries non-zero goes the same way (converted once); a denser
  one is searched as a dense matrix, in time proportional to \eqn{n^2} per
  source, which is then the faster. Both give the same result bit for bit.
  A finite \code{limit} and \code{nearest = TRUE} always take the
  compressed rows.
}
\seealso{\code{\link{connected_components}}}
\examples{
w <- matrix(0, 4, 4)
w[1, 2] <- 1; w[2, 3] <- 2; w[1, 3] <- 4; w[4, 1] <- 1
shortest_distances(w, from = c(1, 4))
shortest_distances(w, from = 1, predecessors = TRUE)$predecessors
shortest_distances(w, from = 1, limit = 2)
shortest_distances(w, from = c(1, 4), nearest = TRUE)
}
