test_that("components equal igraph's on directed and undirected graphs, dense and sparse", {
  skip_if_not_installed("igraph")
  skip_if_not_installed("Matrix")
  for (seed in 1:12) {
    w <- seeded_weights(seed, 1.5)
    n <- nrow(w)
    for (mode in c("directed", "undirected")) {
      a <- if (mode == "undirected") w + t(w) else w
      peer <- igraph::components(peer_graph(a, mode), mode = "weak")
      expected <- list(membership = as.integer(peer$membership), csize = as.integer(peer$csize),
                       no = as.integer(peer$no))
      info <- sprintf("seed %d, n %d, %s", seed, n, mode)
      expect_identical(connected_components(a), expected, info = info)
      expect_identical(connected_components(a != 0), expected, info = info)
      expect_identical(connected_components(Matrix::Matrix(a, sparse = TRUE)), expected, info = info)
    }
  }
})

test_that("every sparse class reads as its dense matrix", {
  skip_if_not_installed("Matrix")
  a <- matrix(0, 6, 6)
  a[cbind(c(1, 3, 6), c(2, 4, 3))] <- c(2, -1, 0.5)
  s <- a + t(a)
  expected <- connected_components(s)
  forms <- list(
    general = methods::as(s, "CsparseMatrix"),
    symmetric_upper = Matrix::forceSymmetric(methods::as(s, "CsparseMatrix"), uplo = "U"),
    symmetric_lower = Matrix::forceSymmetric(methods::as(s, "CsparseMatrix"), uplo = "L"),
    pattern = methods::as(s != 0, "CsparseMatrix"),
    triplet = methods::as(s, "TsparseMatrix"),
    row_compressed = methods::as(s, "RsparseMatrix"),
    dense_matrix = Matrix::Matrix(s, sparse = FALSE))
  for (name in names(forms)) expect_identical(connected_components(forms[[name]]), expected, info = name)
  # Triplet duplicates are summed: 1 + (-1) at [1, 2] is no edge.
  t2 <- Matrix::sparseMatrix(i = c(1, 1, 3), j = c(2, 2, 4), x = c(1, -1, 1), dims = c(4, 4),
                             repr = "T")
  expect_identical(connected_components(t2)$no, 3L)
  # A unit-triangular matrix has its diagonal implied; loops change nothing.
  u <- Matrix::sparseMatrix(i = 1, j = 2, x = 1, dims = c(3, 3), triangular = TRUE)
  expect_identical(connected_components(u)$membership, c(1L, 1L, 2L))
})

test_that("components of the edge cases", {
  expect_identical(connected_components(matrix(0, 0, 0)), list(membership = integer(0), csize = integer(0), no = 0L))
  expect_identical(connected_components(matrix(0, 1, 1)), list(membership = 1L, csize = 1L, no = 1L))
  # Inf and negative entries are edges; -0 is not.
  a <- matrix(0, 4, 4)
  a[1, 3] <- Inf
  a[4, 2] <- -2
  a[2, 3] <- -0
  expect_identical(connected_components(a)$membership, c(1L, 2L, 1L, 2L))
  expect_identical(connected_components(matrix(1L, 3, 3))$no, 1L)
})

test_that("propagation labels follow the direction of the edges", {
  a <- matrix(0, 4, 4)
  a[1, 2] <- 1
  a[4, 3] <- 1
  expect_identical(propagation_labels(a), c(1L, 1L, 3L, 4L))
  expect_identical(propagation_labels(a + t(a)), c(1L, 1L, 3L, 3L))
  skip_if_not_installed("Matrix")
  for (seed in 1:5) {
    w <- random_weights(60, 0.03, seed)
    expect_identical(propagation_labels(Matrix::Matrix(w, sparse = TRUE)), propagation_labels(w),
                     info = sprintf("seed %d", seed))
  }
})

test_that("strong components are igraph's partition, numbered by smallest node", {
  skip_if_not_installed("igraph")
  skip_if_not_installed("Matrix")
  for (seed in 1:12) {
    w <- seeded_weights(seed, 2)
    n <- nrow(w)
    if (seed %% 2 == 0 && n > 1) {
      ring <- sample.int(n, max(2, n %/% 2))  # one long cycle through part of the graph
      w[cbind(ring, c(ring[-1], ring[1]))] <- 1
    }
    peer <- igraph::components(peer_graph(w, "directed"), mode = "strong")
    membership <- match(peer$membership, unique(peer$membership))
    expected <- list(membership = membership, csize = tabulate(membership, peer$no),
                     no = as.integer(peer$no))
    info <- sprintf("seed %d, n %d", seed, n)
    expect_identical(connected_components(w, mode = "strong"), expected, info = info)
    expect_identical(connected_components(w != 0, "strong"), expected, info = info)
    expect_identical(connected_components(Matrix::Matrix(w, sparse = TRUE), mode = "strong"), expected,
                     info = info)
  }
})

test_that("strong components follow the direction of adjacency[i, j]", {
  a <- matrix(0, 5, 5)
  a[cbind(c(5, 1, 3, 2, 4), c(1, 3, 5, 3, 4))] <- 1  # 5 -> 1 -> 3 -> 5, 2 -> 3, a loop at 4
  expect_identical(connected_components(a, "strong"),
                   list(membership = c(1L, 2L, 1L, 3L, 1L), csize = c(3L, 1L, 1L), no = 3L))
  expect_identical(connected_components(t(a), "strong"), connected_components(a, "strong"))
  expect_identical(connected_components(a)$no, 2L)
  expect_error(connected_components(a, "both"), "'arg' should be one of")
})
