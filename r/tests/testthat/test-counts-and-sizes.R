# Counts given as TRUE or FALSE, raw vectors and problems past the library's
# size limits are refused naming the argument, before anything of their size
# is allocated (a refused k x k problem would otherwise take gigabytes, or
# the whole machine).

w <- matrix(c(0, 1, 1, 0), 2)
cloud <- matrix(c(0, 1, 3, 6, 0, 1, 0, 2), 4)

refused <- list(
  # call, the error's pattern
  list(quote(shortest_distances(w, TRUE)), "^'from' must be a number, not TRUE or FALSE"),
  list(quote(shortest_distances(w, c(1, FALSE))), "^'from' must lie in"),
  list(quote(shortest_distances(w, c(TRUE, FALSE))), "^'from' must be a number, not TRUE or FALSE"),
  list(quote(cluster_size_histogram(dist(1:3), repeats = TRUE)), "^'repeats' must be a number, not TRUE"),
  list(quote(cluster_size_histogram(dist(1:3), cores = TRUE)), "^'cores' must be a number, not TRUE"),
  list(quote(adaptive_neighbours(cloud, TRUE, 2)), "^'k_min' must be a number, not TRUE"),
  list(quote(adaptive_neighbours(cloud, 1, 2, cores = TRUE)), "^'cores' must be a number, not TRUE"),
  list(quote(match_labels(as.raw(1:3), 1:3)), "^'x' must not be a raw vector"),
  list(quote(match_labels(1:3, as.raw(1:3))), "^'y' must not be a raw vector"),
  list(quote(shortest_distances(w, as.raw(1))), "^'from' must be numeric"),
  list(quote(connected_components(matrix(as.raw(0:3), 2))), "^'adjacency' must be a numeric"),
  list(quote(solve_assignment(matrix(as.raw(0:3), 2))), "^'cost' must be a numeric matrix"),
  list(quote(nearest_neighbours(cloud, as.raw(1))), "^'k' must be numeric"),
  list(quote(cluster_size_histogram(dist(1:3), repeats = as.raw(1))), "^'repeats' must be numeric"),
  # k distinct labels need a k x k table: 70000 labels would be 19.6 GB.
  list(quote(match_labels(1:70000, 1:70000)), "^'x' has k distinct labels, k = 70000: k\\*k must be below 2\\^31"),
  list(quote(match_labels(rep(1, 46341), 1:46341)), "^'y' has k distinct labels, k = 46341")
)

test_that("bools as counts, raw vectors and oversized tables are refused naming the argument", {
  for (case in refused) {
    expect_error(eval(case[[1]]), case[[2]], info = deparse(case[[1]]))
  }
})

test_that("NA where a count goes still says NA, and the largest table is allowed through the checks", {
  expect_error(shortest_distances(w, NA), "'from' must not hold NA")
  expect_silent(quorvex:::check_square_size(46340, "x", "k ="))
})

test_that("the glue refuses an oversized table before it allocates anything", {
  glue <- function(name) get(paste0("C_", name), envir = asNamespace("quorvex"))
  # k = 2^31 - 1 used to reach the library, whose table request threw past
  # PTRDIFF_MAX and ended the process.
  expect_error(.Call(glue("quorvex_match_labels"), 1L, 1L, .Machine$integer.max, 1L), "'k' must be at most 46340")
  expect_error(.Call(glue("quorvex_match_labels"), 1L, 1L, 46341L, 1L), "'k' must be at most 46340")
})
