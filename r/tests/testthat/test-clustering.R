two_groups <- function() {
  d <- as.matrix(dist(c(0, 0.4, 1.1, 5, 5.7)))
  group <- c(1, 1, 1, 2, 2)
  d[outer(group, group, "!=")] <- NA
  d
}

test_that("missing distances keep groups apart, however they are marked", {
  d <- two_groups()
  expect_identical(cluster_size_histogram(d, repeats = 20), c(0L, 20L, 20L, 0L, 0L))
  marked <- d
  marked[is.na(marked)] <- -1
  expect_identical(cluster_size_histogram(marked, missing = -1, repeats = 5), c(0L, 5L, 5L, 0L, 0L))
  far <- as.matrix(dist(c(0, 0.4, 1.1, 5, 5.7)))
  expect_identical(cluster_size_histogram(far, max_distance = 2, repeats = 5), c(0L, 5L, 5L, 0L, 0L))
  expect_identical(cluster_size_histogram(as.dist(far), max_distance = 2, repeats = 5), c(0L, 5L, 5L, 0L, 0L))
  # NaN marks missing just as NA does; without missing distances one cluster.
  nan <- d
  nan[is.na(nan)] <- NaN
  expect_identical(cluster_size_histogram(nan), c(0L, 1L, 1L, 0L, 0L))
  expect_identical(cluster_size_histogram(far), c(0L, 0L, 0L, 0L, 1L))
  # -Inf as the marker is a marker like any other.
  inf <- d
  inf[is.na(inf)] <- -Inf
  expect_identical(cluster_size_histogram(inf, missing = -Inf), c(0L, 1L, 1L, 0L, 0L))
  expect_identical(cluster_size_histogram(matrix(0, 1, 1)), 1L)
  expect_identical(cluster_size_histogram(dist(numeric(0))), integer(0))
})

test_that("set.seed reproduces the histogram, with one core or two", {
  skip_on_os("windows")
  # Four points on a line where only neighbours may merge: a run ends in
  # {1 2} {3 4} (counts 0 2 0 0) or in {1} {2 3} {4} (counts 2 1 0 0).
  d <- as.matrix(dist(0:3))
  d[d > 1.5] <- NA
  set.seed(11)
  one <- cluster_size_histogram(d, repeats = 40)
  set.seed(11)
  again <- cluster_size_histogram(d, repeats = 40)
  set.seed(11)
  two <- cluster_size_histogram(d, repeats = 40, cores = 2)
  expect_identical(again, one)
  expect_identical(two, one)
  # Both outcomes occur, so the seeds do differ from run to run.
  second <- one[1] / 2
  first <- (one[2] - second) / 2
  expect_gt(first, 0)
  expect_gt(second, 0)
  expect_identical(first + second, 40)
})

test_that("histograms add up to n times the runs on random inputs", {
  for (seed in 1:6) {
    set.seed(seed)
    n <- sample(2:60, 1)
    d <- dist(matrix(runif(2 * n), n))
    repeats <- sample(1:8, 1)
    h <- cluster_size_histogram(d, repeats = repeats, max_distance = stats::quantile(d, 0.3))
    expect_identical(sum(h * seq_len(n)), as.integer(n * repeats), info = sprintf("seed %d", seed))
  }
})

test_that("a dist and its matrix give the same runs, marked or not", {
  set.seed(3)
  x <- matrix(runif(80), 40)
  d <- dist(x)
  for (max_distance in c(Inf, 0.5)) {
    set.seed(7)
    from_dist <- cluster_size_histogram(d, repeats = 6, max_distance = max_distance)
    set.seed(7)
    from_matrix <- cluster_size_histogram(as.matrix(d), repeats = 6, max_distance = max_distance)
    expect_identical(from_dist, from_matrix)
  }
  marked <- d
  marked[c(3, 50, 400)] <- NA
  set.seed(7)
  one <- cluster_size_histogram(marked, repeats = 6)
  set.seed(7)
  expect_identical(cluster_size_histogram(as.matrix(marked), repeats = 6), one)
})

test_that("negative distances, overflowing sums and malformed dist objects are refused by name", {
  d <- dist(c(0, 1, 3))
  negative <- d
  negative[2] <- -0.5
  expect_error(cluster_size_histogram(negative), "'d' must not hold negative distances \\(\\[3, 1\\]\\)")
  expect_error(cluster_size_histogram(as.matrix(negative)), "'d' must not hold negative distances \\(\\[3, 1\\]\\)")
  # The marker and -0 are no negative distances; nor is a diagonal.
  marked <- negative
  marked[2] <- -1
  expect_identical(cluster_size_histogram(marked, missing = -1), c(1L, 1L, 0L))
  zero <- d
  zero[1] <- -0
  expect_identical(cluster_size_histogram(zero), c(0L, 0L, 1L))
  square <- as.matrix(d)
  diag(square) <- -3
  expect_identical(cluster_size_histogram(square), c(0L, 0L, 1L))
  expect_error(cluster_size_histogram(dist(c(0, 1, 2)) * 1e308),
               "'d' holds distances too large: a pair of clusters sums up to n\\^2/4 = 2.25")
  no_size <- d
  attr(no_size, "Size") <- NULL
  expect_error(cluster_size_histogram(no_size), "'d' is a dist object without a Size attribute")
  na_size <- d
  attr(na_size, "Size") <- NA
  expect_error(cluster_size_histogram(na_size), "'d' is a dist object whose Size is not a count \\(NA\\)")
})

test_that("Ctrl-C between two runs is R's interrupt condition", {
  skip_on_cran()
  skip_on_os("windows")
  # A child R interrupts itself while the runs go on; tryCatch(interrupt =)
  # must see it.
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(quorvex)",
    "d <- dist(matrix(runif(800), 400))",
    "pid <- Sys.getpid()",
    "system(sprintf('(sleep 0.5; kill -INT %d) &', pid))",
    "caught <- tryCatch({ cluster_size_histogram(d, repeats = 100000L); 'finished' },",
    "                   interrupt = function(e) 'interrupt', error = function(e) conditionMessage(e))",
    "cat(caught)"), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = TRUE, stderr = TRUE)
  expect_identical(tail(out, 1), "interrupt")
})
