# Components, propagation labels and shortest distances of graphs given as
# adjacency matrices: dense matrices as R holds them, or sparse matrices of
# package Matrix.

# A dense square matrix as it is, or any Matrix object brought to a general
# compressed-column matrix of doubles, whose slots the glue reads.
graph_input <- function(x, name) {
  if (methods::is(x, "Matrix")) return(sparse_input(x, name))
  if (!is.matrix(x) || !(is.double(x) || is.integer(x) || is.logical(x))) {
    argument_error(name, "must be a numeric or logical matrix, or a sparse matrix of package Matrix")
  }
  if (nrow(x) != ncol(x)) {
    argument_error(name, sprintf("must be square (it is %d x %d)", nrow(x), ncol(x)))
  }
  list(dense = TRUE, matrix = x, n = nrow(x))
}

sparse_input <- function(x, name) {
  if (!requireNamespace("Matrix", quietly = TRUE)) {
    argument_error(name, "is a Matrix object, but package Matrix is not installed")
  }
  if (nrow(x) != ncol(x)) {
    argument_error(name, sprintf("must be square (it is %d x %d)", nrow(x), ncol(x)))
  }
  # Compressed columns sum the duplicates of triplet storage; the general
  # form expands symmetric and unit-triangular storage; doubles read pattern
  # entries as 1 and TRUE as 1.
  x <- methods::as(x, "CsparseMatrix")
  x <- methods::as(x, "generalMatrix")
  x <- methods::as(x, "dMatrix")
  if (anyNA(x@x)) argument_error(name, "must not hold NA or NaN")
  list(dense = FALSE, p = x@p, i = x@i, x = x@x, n = nrow(x))
}

graph_labels <- function(adjacency, propagation) {
  g <- graph_input(adjacency, "adjacency")
  res <- if (g$dense) {
    .Call(C_quorvex_label_dense, g$matrix, propagation)
  } else {
    .Call(C_quorvex_label_sparse, g$p, g$i, g$x, g$n, propagation)
  }
  glue_value(res, "adjacency")
}

connected_components <- function(adjacency, mode = c("weak", "strong")) {
  mode <- match.arg(mode)
  labels <- graph_labels(adjacency, if (mode == "weak") 0L else 2L)
  # Each node's label is 1 + the smallest node of its component, so the
  # labels in order of first appearance number the components by their
  # smallest nodes.
  membership <- match(labels, unique(labels))
  no <- length(unique(labels))
  list(membership = membership, csize = tabulate(membership, no), no = no)
}

propagation_labels <- function(adjacency) {
  graph_labels(adjacency, 1L)
}

shortest_distances <- function(weights, from, predecessors = FALSE, limit = Inf, nearest = FALSE) {
  g <- graph_input(weights, "weights")
  from <- whole_numbers(from, "from", 1, g$n)
  check_flag(predecessors, "predecessors")
  check_flag(nearest, "nearest")
  if (!is.numeric(limit) || length(limit) != 1L || is.na(limit) || limit < 0) {
    argument_error("limit", "must be one number >= 0 (Inf for none)")
  }
  limit <- as.double(limit)
  res <- if (g$dense) {
    .Call(C_quorvex_distances_dense, g$matrix, from, predecessors, limit, nearest)
  } else {
    if (any(g$x < 0)) argument_error("weights", "must not hold negative entries; 0 means no edge")
    .Call(C_quorvex_distances_sparse, g$p, g$i, g$x, g$n, from, predecessors, limit, nearest)
  }
  out <- glue_value(res, "weights")
  if (nearest) {
    names(out) <- c("distances", "origin", "predecessors", "edge_counts")[seq_along(out)]
    return(out)
  }
  if (!predecessors) return(out[[1L]])
  names(out) <- c("distances", "predecessors", "edge_counts")
  out
}
