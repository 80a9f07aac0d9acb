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
