test_that("distances equal the shared library's dijkstra bit for bit", {
  lib <- shared_library()
  for (seed in 1:8) {
    set.seed(seed)
    n <- c(30, 120)[seed %% 2 + 1]
    w <- matrix(0, n, n)
    edges <- which(runif(n * n) < c(0.05, 0.8)[seed %% 2 + 1])
    # Lengths with long fractions, so that sums round.
    w[edges] <- exp(rnorm(length(edges)))
    from <- sample.int(n, 10)
    got <- shortest_distances(w, from, predecessors = TRUE)
    for (s in seq_along(from)) {
      paths <- .C("dijkstra", weights = as.double(t(w)), n = as.integer(n), source = as.integer(from[s]),
                  paths = double(3 * n), PACKAGE = lib)$paths
      predecessor <- paths[n + 1:n]
      reached <- predecessor != 0 | seq_len(n) == from[s]
      expect_identical(got$distances[s, ], ifelse(reached, paths[1:n], Inf), info = sprintf("seed %d", seed))
      expect_identical(got$predecessors[s, ], ifelse(predecessor == 0, NA_integer_, as.integer(predecessor)))
    }
  }
})

test_that("components and matchings equal the shared library's", {
  lib <- shared_library()
  for (seed in 1:5) {
    set.seed(seed)
    n <- 60
    a <- matrix(rbinom(n * n, 1, 0.02), n)
    a <- a + t(a)
    labels <- .C("getConnex", adjacency = as.double(a), n = as.integer(n), symmetric = 1L,
                 labels = integer(n), PACKAGE = lib)$labels
    expect_identical(connected_components(a)$membership, match(labels, unique(labels)))
    x <- sample(1:6, 300, replace = TRUE)
    y <- sample(1:6, 300, replace = TRUE)
    match <- .C("getOptAssign", x, y, 6L, 300L, 1L, match = integer(6), PACKAGE = lib)$match
    expect_identical(unname(match_labels(x, y)), match + 1L)
  }
})
