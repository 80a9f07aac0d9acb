# Seeded random graphs for the comparisons with igraph: a share `density`
# of the entries is an edge with a length in [0.5, 2).
random_weights <- function(n, density, seed) {
  set.seed(seed)
  w <- matrix(0, n, n)
  edges <- which(runif(n * n) < density)
  w[edges] <- runif(length(edges), 0.5, 2)
  w
}

peer_graph <- function(w, mode) {
  # weighted = TRUE keeps every non-zero entry as an edge with its value;
  # without it 0.5 would be no edge.
  igraph::graph_from_adjacency_matrix(w, mode = mode, weighted = TRUE, diag = TRUE)
}
