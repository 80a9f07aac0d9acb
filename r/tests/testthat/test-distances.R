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
