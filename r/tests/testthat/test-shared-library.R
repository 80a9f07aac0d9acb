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

test_that("neighbours equal the shared library's estimK_RML bit for bit", {
  lib <- shared_library()
  library_rows <- function(x, k_min, k_max, angle) {
    out <- .C("estimK_RML", points = as.double(t(x)), weights = -1, n = nrow(x), dim = ncol(x),
              kMin = as.integer(k_min), kMax = as.integer(k_max), angleLimit = as.double(angle),
              neighbours = integer(nrow(x) * k_max), PACKAGE = lib)$neighbours
    rows <- matrix(out, nrow(x), byrow = TRUE)
    rows[rows == 0L] <- NA_integer_
    rows
  }
  for (seed in 1:12) {
    set.seed(seed)
    n <- c(40, 300)[seed %% 2 + 1]
    dim <- c(2, 3, 7)[seed %% 3 + 1]
    x <- if (seed <= 6) {
      # Coordinates with long fractions, so that the sums of products round.
      matrix(rnorm(n * dim) * exp(rnorm(n * dim)), n)
    } else {
      # Points on a line in general position: every cosine is -1 up to
      # rounding, so with the angle limit 1 the rows show each rounding of
      # the dot products, and a fused multiply-add changes them.
      outer(runif(n) * 10, rnorm(dim)) + matrix(rnorm(dim), n, dim, byrow = TRUE)
    }
    angle <- if (seed <= 6) c(-0.3, 0, 0.6)[seed %% 3 + 1] else 1
    expect_identical(adaptive_neighbours(x, 0, 10, angle), library_rows(x, 0, 10, angle),
                     info = sprintf("seed %d", seed))
  }
})

test_that("nearest distances are the sums of squares in coordinate order, rounded alike", {
  set.seed(5)
  x <- matrix(rnorm(600) * exp(rnorm(600)), ncol = 6)
  nn <- nearest_neighbours(x, 4)
  # R's arithmetic rounds every product and every sum: the oracle.
  plain <- function(a, b) {
    s <- 0
    for (k in seq_along(a)) {
      d <- a[k] - b[k]
      s <- s + d * d
    }
    sqrt(s)
  }
  expected <- nn$dist
  for (i in seq_len(nrow(x))) for (l in 1:4) expected[i, l] <- plain(x[i, ], x[nn$id[i, l], ])
  expect_identical(nn$dist, expected)
})

test_that("clustering equals the shared library's runs with the same seeds", {
  lib <- shared_library()
  for (seed in 1:4) {
    set.seed(seed)
    n <- 40
    d <- as.matrix(dist(matrix(rnorm(2 * n) * exp(rnorm(2 * n)), n)))
    d[d > stats::quantile(d, 0.4)] <- -1
    set.seed(100 + seed)
    got <- cluster_size_histogram(d, missing = -1, repeats = 6)
    set.seed(100 + seed)
    seeds <- sample.int(.Machine$integer.max, 6, replace = TRUE)
    expected <- integer(n)
    for (s in seeds) {
      expected <- .C("rand_hclust_seeded", distances = as.double(d), n = as.integer(n), missing = -1,
                     sizeCounts = expected, seed = s, PACKAGE = lib)$sizeCounts
    }
    expect_identical(got, expected, info = sprintf("seed %d", seed))
  }
})
