test_that("adaptive neighbours of four points on a line", {
  p <- matrix(0:3, ncol = 1)
  rows <- function(...) matrix(c(...), 4, byrow = TRUE)
  expect_identical(adaptive_neighbours(p, 1, 3), rows(2L, NA, NA, 3L, 1L, NA, 2L, 4L, NA, 3L, NA, NA))
  expect_identical(adaptive_neighbours(p, 3, 3), rows(2L, 3L, 4L, 3L, 1L, 4L, 2L, 4L, 1L, 3L, 2L, 1L))
  expect_identical(adaptive_neighbours(p, 1, 3, angle_limit = 1),
                   rows(2L, 3L, NA, 3L, 1L, NA, 2L, 4L, NA, 3L, 2L, NA))
  # A data frame or a plain vector of one coordinate are points too.
  expect_identical(adaptive_neighbours(0:3, 1, 3), adaptive_neighbours(p, 1, 3))
  expect_identical(adaptive_neighbours(data.frame(x = 0:3), 1, 3), adaptive_neighbours(p, 1, 3))
})

test_that("a weight matrix is read by rows of R, whatever its first entry", {
  p <- matrix(0:2, ncol = 1)
  w <- matrix(0, 3, 3)
  w[1, ] <- c(-5, -1, 1)
  # Point 1's measures -1 and 1 have mean 0: the last neighbour's quotient
  # is +Inf and it is trimmed. w[1, 1] is negative, which the library would
  # read as "no matrix"; the package still passes the matrix.
  expect_identical(adaptive_neighbours(p, 0, 2, angle_limit = 1, weights = w)[1, ], c(2L, NA))
  # Measures 1 and -1: the quotient -Inf stops the trimming.
  w[1, ] <- c(0, 1, -1)
  expect_identical(adaptive_neighbours(p, 0, 2, angle_limit = 1, weights = w)[1, ], c(2L, 3L))
  # Read by columns, point 1's measures would be 0 and 0, whose quotient
  # NaN stops the trimming too; by rows with -1 and 1 it trims.
  w[1, ] <- c(0, -1, 1)
  expect_identical(adaptive_neighbours(p, 0, 2, angle_limit = 1, weights = w)[1, ], c(2L, NA))
  expect_identical(adaptive_neighbours(p, 0, 2, angle_limit = 1, weights = t(w))[1, ], c(2L, 3L))
  # A dist object of the distances trims by 1.8 instead of 1.5.
  far <- matrix(c(0, 1, 2, 4), ncol = 1)        # quotient 4 / (7 / 3) = 1.71
  expect_identical(adaptive_neighbours(far, 0, 3, angle_limit = 1)[1, ], c(2L, 3L, NA))
  expect_identical(adaptive_neighbours(far, 0, 3, angle_limit = 1, weights = dist(far))[1, ], c(2L, 3L, 4L))
  # Without weights the distances 1 and 2 give the quotient 4/3 < 1.5.
  expect_identical(adaptive_neighbours(p, 0, 2, angle_limit = 1)[1, ], c(2L, 3L))
})

test_that("neighbour rows have their shape, range and padding", {
  for (seed in 1:8) {
    set.seed(seed)
    n <- sample(5:200, 1)
    x <- matrix(runif(n * 3), n)
    k_max <- sample(1:(n - 1), 1)
    k_min <- sample(0:k_max, 1)
    nb <- adaptive_neighbours(x, k_min, k_max, angle_limit = runif(1, -0.5, 1))
    info <- sprintf("seed %d, n %d, k_min %d, k_max %d", seed, n, k_min, k_max)
    expect_identical(dim(nb), c(n, k_max), info = info)
    expect_type(nb, "integer")
    kept <- rowSums(!is.na(nb))
    expect_true(all(kept >= k_min & kept <= k_max), info = info)
    for (i in seq_len(n)) {
      row <- nb[i, ]
      expect_false(any(is.na(row[seq_len(kept[i])])), info = info)     # NA only after the last one
      expect_true(all(row[seq_len(kept[i])] %in% setdiff(seq_len(n), i)), info = info)
      expect_false(anyDuplicated(row[seq_len(kept[i])]) > 0, info = info)
    }
  }
  expect_identical(dim(adaptive_neighbours(matrix(0, 1, 2), 0, 0)), c(1L, 0L))
  expect_identical(dim(adaptive_neighbours(matrix(0, 0, 2), 0, 0)), c(0L, 0L))
})

test_that("nearest neighbours equal dbscan's and RANN's", {
  for (seed in 1:6) {
    set.seed(seed)
    n <- c(50, 400, 3000)[(seed - 1) %% 3 + 1]
    dim <- c(1, 2, 3, 5)[(seed - 1) %% 4 + 1]
    x <- matrix(rnorm(n * dim), n)
    k <- min(n - 1, c(1, 7, 15)[(seed - 1) %% 3 + 1])
    nn <- nearest_neighbours(x, k)
    info <- sprintf("seed %d, n %d, dim %d, k %d", seed, n, dim, k)
    expect_identical(dim(nn$id), c(as.integer(n), as.integer(k)), info = info)
    expect_true(all(apply(nn$dist, 1, function(r) !is.unsorted(r))), info = info)
    if (requireNamespace("dbscan", quietly = TRUE)) {
      peer <- dbscan::kNN(x, k)
      expect_identical(nn$id, unname(peer$id), info = info)
      expect_equal(nn$dist, unname(peer$dist), tolerance = 1e-12, info = info)
    }
    if (requireNamespace("RANN", quietly = TRUE)) {
      peer <- RANN::nn2(x, k = k + 1)
      expect_identical(nn$id, peer$nn.idx[, -1, drop = FALSE], info = info)
      expect_equal(nn$dist, peer$nn.dists[, -1, drop = FALSE], tolerance = 1e-12, info = info)
    }
  }
  skip_if_not(requireNamespace("dbscan", quietly = TRUE) || requireNamespace("RANN", quietly = TRUE),
              "neither dbscan nor RANN is installed")
})

test_that("nearest neighbours with ties keep the distances in order", {
  grid <- as.matrix(expand.grid(1:6, 1:6))
  nn <- nearest_neighbours(grid, 4)
  expect_true(all(nn$dist[, 1] == 1))
  expect_true(all(apply(nn$dist, 1, function(r) !is.unsorted(r))))
  expect_identical(nn$dist, unname(t(apply(as.matrix(dist(grid)), 1, function(r) sort(r)[2:5]))))
})

test_that("the rows are the same whatever the number of cores", {
  set.seed(7)
  clouds <- list(
    tree = matrix(runif(3000), ncol = 2),                 # the k-d tree's path
    scan = matrix(runif(900), ncol = 9),                  # the scan's
    tied = matrix(sample(0:3, 1000, replace = TRUE), ncol = 2)  # ties in most rows
  )
  for (name in names(clouds)) {
    x <- clouds[[name]]
    one <- adaptive_neighbours(x, 3, 12, angle_limit = 0.2)
    near <- nearest_neighbours(x, 5)
    for (cores in c(2L, 4L, 7L)) {
      expect_identical(adaptive_neighbours(x, 3, 12, angle_limit = 0.2, cores = cores), one, info = name)
      expect_identical(nearest_neighbours(x, 5, cores = cores), near, info = name)
    }
  }
  # More cores than points, and no point at all.
  three <- matrix(c(0, 1, 3), ncol = 1)
  expect_identical(adaptive_neighbours(three, 1, 2, cores = 8L), adaptive_neighbours(three, 1, 2))
  expect_identical(dim(nearest_neighbours(matrix(numeric(0), ncol = 2), 0, cores = 2L)$id), c(0L, 0L))
})

test_that("blocks small enough for Ctrl-C give the rows of one block", {
  set.seed(8)
  x <- matrix(runif(2 * 70000), ncol = 2)   # the tree's path in two blocks
  expect_length(quorvex:::row_blocks(nrow(x), 1L, TRUE, 2L)[[1L]], 2L)
  near <- nearest_neighbours(x, 4)
  expect_identical(nearest_neighbours(x, 4, cores = 3L), near)
  # The first rows of the cloud alone are the same rows where they stay
  # each other's nearest: compare against a brute-force check instead.
  for (i in c(1L, 35000L, 70000L)) {
    d <- sqrt(colSums((t(x) - x[i, ])^2))
    expect_identical(near$id[i, ], order(d)[2:5], info = i)
    expect_identical(near$dist[i, ], d[near$id[i, ]], info = i)
  }
  wide <- matrix(runif(12 * 5000), ncol = 12)  # the scan's path: shorter blocks
  expect_gt(length(quorvex:::row_blocks(5000L, 1L, FALSE, 12L)[[1L]]), 1L)
  expect_identical(adaptive_neighbours(wide, 2, 9, cores = 2L), adaptive_neighbours(wide, 2, 9))
})

test_that("TRUE and FALSE are refused as counts of neighbours", {
  x <- matrix(runif(20), ncol = 2)
  expect_error(adaptive_neighbours(x, TRUE, 3), "'k_min' must be a number, not TRUE or FALSE")
  expect_error(adaptive_neighbours(x, 1, TRUE), "'k_max' must be a number, not TRUE or FALSE")
  expect_error(nearest_neighbours(x, TRUE), "'k' must be a number, not TRUE or FALSE")
})

test_that("cores is checked", {
  x <- matrix(runif(20), ncol = 2)
  expect_error(adaptive_neighbours(x, 1, 3, cores = 0), "'cores'")
  expect_error(nearest_neighbours(x, 2, cores = 1.5), "'cores'")
  expect_error(adaptive_neighbours(matrix(numeric(0), nrow = 4, ncol = 0), 0, 0), "'x'")
})

test_that("Ctrl-C stops nearest_neighbours between blocks, within a second", {
  skip_on_cran()
  skip_on_os("windows")
  set.seed(9)
  x <- matrix(runif(4e6), ncol = 2)   # 2 * 10^6 points: several seconds whole
  parent <- Sys.getpid()
  job <- parallel::mcparallel({
    Sys.sleep(1)
    tools::pskill(parent, tools::SIGINT)
  })
  start <- proc.time()[["elapsed"]]
  got <- tryCatch(nearest_neighbours(x, 10), interrupt = function(e) "interrupted")
  elapsed <- proc.time()[["elapsed"]] - start
  parallel::mccollect(job)
  expect_identical(got, "interrupted")
  # The signal comes a second in; the answer within about a second more.
  expect_lt(elapsed, 2.5)
})
