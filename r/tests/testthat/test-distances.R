test_that("distances equal igraph's, dense and sparse, directed and undirected", {
  skip_if_not_installed("igraph")
  skip_if_not_installed("Matrix")
  for (seed in 1:10) {
    n <- c(2, 9, 50, 200, 300)[(seed - 1) %% 5 + 1]
    # Half of the seeds are sparse enough for the compressed rows, half
    # dense enough for the dense routine.
    density <- if (seed %% 2 == 0) 2 / n else 0.7
    w <- random_weights(n, density, seed)
    for (mode in c("directed", "undirected")) {
      a <- if (mode == "undirected") pmax(w, t(w)) else w
      from <- unique(c(1, sample.int(n, min(n, 12), replace = TRUE)))
      expected <- unname(igraph::distances(peer_graph(a, mode), v = from, mode = "out"))
      info <- sprintf("seed %d, n %d, %s", seed, n, mode)
      got <- shortest_distances(a, from)
      expect_equal(got, expected, tolerance = 1e-12, info = info)
      expect_identical(shortest_distances(Matrix::Matrix(a, sparse = TRUE), from), got, info = info)
    }
  }
})

test_that("dense and sparse routes give the same paths bit for bit", {
  skip_if_not_installed("Matrix")
  for (seed in 1:6) {
    # Integer lengths make many ties, which both routes break alike.
    set.seed(seed)
    n <- 80
    w <- matrix(sample(0:3, n * n, replace = TRUE, prob = c(0.3, 0.3, 0.2, 0.2)), n)
    dense <- shortest_distances(w, 1:n, predecessors = TRUE)
    sparse <- shortest_distances(Matrix::Matrix(w, sparse = TRUE), 1:n, predecessors = TRUE)
    expect_identical(sparse, dense, info = sprintf("seed %d", seed))
  }
})

test_that("paths, predecessors and edge counts of a small graph", {
  w <- matrix(0, 4, 4)
  w[1, 2] <- 1; w[2, 3] <- 2; w[1, 3] <- 4; w[4, 1] <- 1
  p <- shortest_distances(w, c(1, 4), predecessors = TRUE)
  expect_identical(p$distances, rbind(c(0, 1, 3, Inf), c(1, 2, 4, 0)))
  expect_identical(p$predecessors, rbind(c(NA, 1L, 2L, NA), c(4L, 1L, 2L, NA)))
  expect_identical(p$edge_counts, rbind(c(0L, 1L, 2L, NA), c(1L, 2L, 3L, 0L)))
  # The reversed graph reads the matrix the other way round.
  expect_identical(shortest_distances(t(w), 3), matrix(c(3, 2, 0, 4), nrow = 1))
  # No positive entry: every other node unreached.
  expect_identical(shortest_distances(matrix(0, 3, 3), 2), matrix(c(Inf, 0, Inf), 1))
  # An infinite length is never a path.
  w[1, 4] <- Inf
  expect_identical(shortest_distances(w, 1)[1, 4], Inf)
  expect_identical(shortest_distances(matrix(0, 0, 0), integer(0)), matrix(0, 0, 0))
  expect_identical(shortest_distances(matrix(5, 1, 1), 1), matrix(0, 1, 1))
  expect_identical(dim(shortest_distances(w, integer(0))), c(0L, 4L))
})

test_that("a limit keeps the distances within it and leaves the rest unreached", {
  skip_if_not_installed("Matrix")
  for (seed in 1:6) {
    n <- 60
    w <- random_weights(n, if (seed %% 2 == 0) 3 / n else 0.7, seed)
    from <- c(1, n)
    full <- shortest_distances(w, from, predecessors = TRUE)
    for (limit in c(0, Inf, sort(unique(full$distances[is.finite(full$distances)]))[c(2, 5, 9)])) {
      info <- sprintf("seed %d, limit %g", seed, limit)
      got <- shortest_distances(w, from, predecessors = TRUE, limit = limit)
      within <- full$distances <= limit
      expect_identical(got$distances, ifelse(within, full$distances, Inf), info = info)
      expect_identical(got$predecessors, ifelse(within, full$predecessors, NA_integer_), info = info)
      expect_identical(got$edge_counts, ifelse(within, full$edge_counts, NA_integer_), info = info)
      expect_identical(shortest_distances(Matrix::Matrix(w, sparse = TRUE), from, limit = limit),
                       got$distances, info = info)
    }
  }
})

test_that("nearest gives the smallest distance over the sources and its origin", {
  skip_if_not_installed("igraph")
  for (seed in 1:6) {
    n <- c(9, 50, 200)[(seed - 1) %% 3 + 1]
    w <- random_weights(n, 3 / n, seed)
    from <- sample.int(n, min(n, 7))
    each <- shortest_distances(w, from)
    got <- shortest_distances(w, from, nearest = TRUE, predecessors = TRUE)
    info <- sprintf("seed %d", seed)
    expect_named(got, c("distances", "origin", "predecessors", "edge_counts"))
    expect_identical(got$distances, apply(each, 2, min), info = info)
    expect_equal(got$distances, apply(igraph::distances(peer_graph(w, "directed"), v = from, mode = "out"), 2, min),
                 tolerance = 1e-12, info = info)
    reached <- is.finite(got$distances)
    expect_identical(is.na(got$origin), !reached, info = info)
    # Each node's distance is its origin's own, and the origin follows the predecessor.
    expect_identical(got$distances[reached], each[cbind(match(got$origin[reached], from), which(reached))])
    p <- got$predecessors
    moved <- !is.na(p)
    expect_identical(got$origin[moved], got$origin[p[moved]], info = info)
    expect_identical(got$edge_counts[moved], got$edge_counts[p[moved]] + 1L, info = info)
  }
})

test_that("nearest breaks ties by the order of the search, not of from", {
  w <- matrix(0, 4, 4)
  w[1, 2] <- w[3, 2] <- w[2, 4] <- 1
  w[3, 4] <- 2
  for (from in list(c(3, 1), c(1, 3))) {
    got <- shortest_distances(w, from, nearest = TRUE, predecessors = TRUE)
    expect_identical(got, list(distances = c(0, 1, 0, 2), origin = c(1L, 1L, 3L, 3L),
                               predecessors = c(NA, 1L, NA, 3L), edge_counts = c(0L, 1L, 0L, 1L)))
  }
  expect_identical(shortest_distances(w, 1, nearest = TRUE, limit = 0.5),
                   list(distances = c(0, Inf, Inf, Inf), origin = c(1L, NA, NA, NA)))
  expect_identical(shortest_distances(w, integer(0), nearest = TRUE),
                   list(distances = rep(Inf, 4), origin = rep(NA_integer_, 4)))
})
