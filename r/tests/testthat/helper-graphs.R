# Seeded random graphs for the comparisons with igraph: a share `density`
# of the entries is an edge with a length in [0.5, 2).
random_weights <- function(n, density, seed) {
  set.seed(seed)
  w <- matrix(0, n, n)
  edges <- which(runif(n * n) < density)
  w[edges] <- runif(length(edges), 0.5, 2)
  w
}

# The graphs of the seeded comparisons: seeds 1 to 6 (and again 7 to 12)
# give n = 1, 2, 7, 40, 150 and 400 nodes, with about `degree` edges a node.
seeded_weights <- function(seed, degree) {
  n <- c(1, 2, 7, 40, 150, 400)[(seed - 1) %% 6 + 1]
  random_weights(n, degree / n, seed)
}

peer_graph <- function(w, mode) {
  # weighted = TRUE keeps every non-zero entry as an edge with its value;
  # without it 0.5 would be no edge.
  igraph::graph_from_adjacency_matrix(w, mode = mode, weighted = TRUE, diag = TRUE)
}
