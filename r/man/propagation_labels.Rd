\name{propagation_labels}
\alias{propagation_labels}
\title{Labels of the propagation method}
\description{
  The labels that the library's propagation method gives the nodes of a
  graph. Every node starts with its own number. Then, row by row, a node
  \code{i} looks at the nodes \code{j} it points to
  (\code{adjacency[i, j]} not 0), takes the smallest number among its own
  label and theirs, and gives that number to every node it points to (and to
  itself only when \code{adjacency[i, i]} is not 0). The passes over the rows
  repeat until one changes nothing.
}
\usage{
propagation_labels(adjacency)
}
\arguments{
  \item{adjacency}{a square numeric or logical matrix, or a square sparse
    matrix of package \pkg{Matrix}, read as in
    \code{\link{connected_components}}; \code{adjacency[i, j]} not 0 is an
    edge from \code{i} to \code{j}.}
}
\value{
  An integer vector: for each node a node number, the smallest that reached
  it along the edges. The labels are node numbers, not renumbered.
}
\details{
  On a symmetric matrix the labels are the connected components, each node
  labelled with the smallest node of its component. On a directed graph they
  are not the weak components: a label travels only along the direction of
  the edges, and a node keeps its own number unless it has an edge (to a
  neighbour or a loop) through which a smaller number can reach it. Use
  \code{\link{connected_components}} for weak components.
}
\examples{
a <- matrix(0, 4, 4)
a[1, 2] <- 1            # 1 -> 2: node 2 takes label 1
a[4, 3] <- 1            # 4 -> 3: node 3 takes 3, node 4 keeps 4
propagation_labels(a)
propagation_labels(a + t(a))   # symmetric: the components, 1 1 3 3
}
