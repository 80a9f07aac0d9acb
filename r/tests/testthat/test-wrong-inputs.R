# Every wrong input is refused with an error that names the argument; none
# reaches the compiled code.

square <- matrix(c(0, 1, 1, 0), 2)
with_na <- square
with_na[1, 2] <- NA
with_nan <- square
with_nan[2, 1] <- NaN
negative <- square
negative[1, 2] <- -1

wrong_inputs <- list(
  # function, arguments, the error's pattern
  list(connected_components, list(1:4), "'adjacency' must be a numeric or logical matrix"),
  list(connected_components, list(matrix(0, 2, 3)), "'adjacency' must be square"),
  list(connected_components, list(matrix("a", 2, 2)), "'adjacency' must be a numeric"),
  list(connected_components, list(as.data.frame(square)), "'adjacency' must be a numeric"),
  list(connected_components, list(with_na), "'adjacency' must not hold NA or NaN \\(entry \\[1, 2\\]\\)"),
  list(connected_components, list(with_nan), "'adjacency' must not hold NA or NaN \\(entry \\[2, 1\\]\\)"),
  list(connected_components, list(matrix(c(TRUE, NA, FALSE, TRUE), 2)), "'adjacency' must not hold NA"),
  list(propagation_labels, list(matrix(0, 3, 1)), "'adjacency' must be square"),
  list(propagation_labels, list(with_na), "'adjacency' must not hold NA"),
  list(shortest_distances, list(square, 1.5), "'from' must hold whole numbers"),
  list(shortest_distances, list(square, 3), "'from' must lie in 1..2 \\(it holds 3\\)"),
  list(shortest_distances, list(square, 0L), "'from' must lie in 1..2"),
  list(shortest_distances, list(square, 1, limit = -1), "'limit' must be one number >= 0"),
  list(shortest_distances, list(square, 1, limit = NaN), "'limit' must be one number >= 0"),
  list(shortest_distances, list(square, 1, limit = NA), "'limit' must be one number >= 0"),
  list(shortest_distances, list(square, 1, limit = c(1, 2)), "'limit' must be one number >= 0"),
  list(shortest_distances, list(square, 1, limit = TRUE), "'limit' must be one number >= 0"),
  list(shortest_distances, list(square, 1, nearest = NA), "'nearest' must be TRUE or FALSE"),
  list(shortest_distances, list(square, NA), "'from' must not hold NA"),
  list(shortest_distances, list(square, Inf), "'from' must hold whole numbers"),
  list(shortest_distances, list(square, "1"), "'from' must be numeric"),
  list(shortest_distances, list(matrix(0, 0, 0), 1), "'from' must lie in 1..0"),
  list(shortest_distances, list(square, 1, NA), "'predecessors' must be TRUE or FALSE"),
  list(shortest_distances, list(square, 1, c(TRUE, FALSE)), "'predecessors' must be TRUE or FALSE"),
  list(shortest_distances, list(negative, 1), "'weights' must not hold negative entries \\(entry \\[1, 2\\]\\)"),
  list(shortest_distances, list(with_na, 1), "'weights' must not hold NA or NaN"),
  list(shortest_distances, list(matrix(0, 2, 3), 1), "'weights' must be square"),
  list(match_labels, list(1:3, 1:2), "'y' must have the length of 'x'"),
  list(match_labels, list(c(1, NA), 1:2), "'x' must not hold NA labels"),
  list(match_labels, list(1:2, factor(c("a", NA))), "'y' must not hold NA labels"),
  list(match_labels, list(list(1, 2), 1:2), "'x' must be a vector or factor"),
  list(match_labels, list(square, 1:4), "'x' must be a vector or factor"),
  list(match_labels, list(1:2, 1:2, NA), "'maximum' must be TRUE or FALSE"),
  list(solve_assignment, list(1:3), "'cost' must be a numeric matrix"),
  list(solve_assignment, list(matrix("a", 2, 2)), "'cost' must be a numeric matrix"),
  list(solve_assignment, list(matrix(c(1, NaN, 3, 4), 2)), "'cost' must not hold NA or NaN"),
  list(solve_assignment, list(matrix(c(1L, NA, 3L, 4L), 2)), "'cost' must not hold NA or NaN"),
  list(solve_assignment, list(matrix(c(1, -Inf, 3, 4), 2)), "'cost' must not hold -Inf when minimising"),
  list(solve_assignment, list(matrix(c(1, Inf, 3, 4), 2), TRUE), "'cost' must not hold Inf when maximising"),
  list(solve_assignment, list(matrix(c(-1e308, 1e308, 3, 4), 2)), "'cost' holds finite costs whose range"),
  list(solve_assignment, list(matrix(0, 2, 2), "yes"), "'maximum' must be TRUE or FALSE")
)

test_that("wrong inputs give errors naming the argument", {
  for (case in wrong_inputs) {
    expect_error(do.call(case[[1]], case[[2]]), case[[3]], info = case[[3]])
  }
})

test_that("wrong sparse inputs give errors naming the argument", {
  skip_if_not_installed("Matrix")
  s <- Matrix::sparseMatrix(i = c(1, 2), j = c(2, 3), x = c(1, NA), dims = c(3, 3))
  expect_error(connected_components(s), "'adjacency' must not hold NA")
  expect_error(connected_components(Matrix::sparseMatrix(i = 1, j = 2, x = 1, dims = c(2, 3))),
               "'adjacency' must be square")
  neg <- Matrix::sparseMatrix(i = 1, j = 2, x = -1, dims = c(2, 2))
  expect_error(shortest_distances(neg, 1), "'weights' must not hold negative entries")
  expect_error(shortest_distances(Matrix::Matrix(square, sparse = TRUE), 5), "'from' must lie in 1..2")
})

test_that("the glue itself refuses what would make it read out of bounds", {
  glue <- function(name) get(paste0("C_", name), envir = asNamespace("quorvex"))
  expect_error(.Call(glue("quorvex_label_dense"), 1:3, 0L), "square matrix")
  expect_error(.Call(glue("quorvex_label_dense"), square, 0), "'method' must be one integer")
  expect_error(.Call(glue("quorvex_label_sparse"), 0:1, integer(0), double(0), 5L, 0L), "slot p")
  expect_error(.Call(glue("quorvex_label_sparse"), c(0L, 3L), 0L, 1, 1L, 1L), "slots i and x")
  expect_error(.Call(glue("quorvex_distances_dense"), square, 3L, 0L, Inf, 0L), "'from' holds a node outside")
  expect_error(.Call(glue("quorvex_distances_dense"), square, 3L, 0L, Inf, 1L), "'from' holds a node outside")
  expect_error(.Call(glue("quorvex_distances_dense"), square, 1, 0L, Inf, 0L), "'from' must be an integer")
  expect_error(.Call(glue("quorvex_distances_dense"), square, 1L, 0L, -1, 0L), "'limit' must be one number")
  expect_error(.Call(glue("quorvex_distances_dense"), square, 1L, 0L, 1L, 0L), "'limit' must be one number")
  expect_error(.Call(glue("quorvex_solve_assignment"), matrix("a", 2, 2), 0L), "numeric matrix")
  expect_error(.Call(glue("quorvex_solve_assignment"), matrix(NA_integer_, 2, 2), 0L), "must not hold NA")
  # NaN reaches the library, which refuses it.
  expect_identical(.Call(glue("quorvex_solve_assignment"), matrix(NaN, 2, 2), 0L)[[2]][1], 13)
  expect_error(.Call(glue("quorvex_match_labels"), 1:3, 1:2, 3L, 1L), "same length")
  # A broken structure that got past the R side is the library's to refuse.
  broken <- .Call(glue("quorvex_label_sparse"), c(0L, 2L, 2L), c(1L, 0L), c(1, 1), 2L, 0L)
  expect_identical(broken[[1]], 6L)
  expect_error(.C("getConnex", as.double(diag(5)), 5L, 1L, labels = integer(2), PACKAGE = "quorvex"))
})

points <- matrix(c(0, 1, 2, 3, 0, 0, 1, 1), 4)
with_nan_point <- points
with_nan_point[2, 1] <- NaN
asymmetric <- as.matrix(dist(1:4))
asymmetric[1, 2] <- 7
distances <- dist(1:4)
wrong_size <- distances
attr(wrong_size, "Size") <- 5L

wrong_neighbour_and_cluster_inputs <- list(
  list(adaptive_neighbours, list(points, 1.5, 3), "'k_min' must hold whole numbers"),
  list(adaptive_neighbours, list(points, 1, 2.5), "'k_max' must hold whole numbers"),
  list(adaptive_neighbours, list(points, 3, 2), "'k_min' must not exceed 'k_max'"),
  list(adaptive_neighbours, list(points, 1, 4), "'k_max' must lie in 0..3"),
  list(adaptive_neighbours, list(points, -1, 2), "'k_min' must lie in 0"),
  list(adaptive_neighbours, list(points, NA, 2), "'k_min' must not hold NA"),
  list(adaptive_neighbours, list(points, 1, 2, NaN), "'angle_limit' must be one number \\(not NA or NaN\\)"),
  list(adaptive_neighbours, list(points, 1, 2, c(0, 1)), "'angle_limit' must be one number"),
  list(adaptive_neighbours, list(with_nan_point, 1, 2), "'x' must hold finite coordinates"),
  list(adaptive_neighbours, list(matrix("a", 2, 2), 0, 1), "'x' must be a numeric matrix"),
  list(adaptive_neighbours, list(points, 1, 2, 0, matrix(1, 3, 3)), "'weights' must be NULL or a numeric 4 x 4"),
  list(adaptive_neighbours, list(points, 1, 2, 0, matrix(NA_real_, 4, 4)), "'weights' must hold finite"),
  list(adaptive_neighbours, list(rbind(c(0, 0), c(2^60, 0)), 0, 1), "'x' spans more than 2\\^53"),
  list(nearest_neighbours, list(points, 4), "'k' must lie in 0..3"),
  list(nearest_neighbours, list(points, 2.5), "'k' must hold whole numbers"),
  list(nearest_neighbours, list(points, c(1, 2)), "'k' must be one number"),
  list(nearest_neighbours, list(with_nan_point, 1), "'x' must hold finite coordinates"),
  list(nearest_neighbours, list(matrix(c(0, Inf), 2), 1), "'x' must hold finite coordinates"),
  list(cluster_size_histogram, list(asymmetric), "'d' must be exactly symmetric \\(\\[2, 1\\] differs from \\[1, 2\\]\\)"),
  list(cluster_size_histogram, list(wrong_size), "'d' is a dist object of the wrong size"),
  list(cluster_size_histogram, list(matrix(0, 2, 3)), "'d' must be square"),
  list(cluster_size_histogram, list(1:6), "'d' must be a dist object or a symmetric numeric matrix"),
  list(cluster_size_histogram, list(distances, repeats = 2.5), "'repeats' must hold whole numbers"),
  list(cluster_size_histogram, list(distances, repeats = 0), "'repeats' must lie in 1"),
  list(cluster_size_histogram, list(distances, cores = 1.5), "'cores' must hold whole numbers"),
  list(cluster_size_histogram, list(distances, cores = 0), "'cores' must lie in 1"),
  list(cluster_size_histogram, list(distances, missing = NA), "'missing' must be NULL or one number"),
  list(cluster_size_histogram, list(distances, missing = c(1, 2)), "'missing' must be NULL or one number"),
  list(cluster_size_histogram, list(distances, max_distance = NaN), "'max_distance' must be one number"),
  list(cluster_size_histogram, list(-distances / 0), "'d' must not hold negative distances")
)

test_that("wrong neighbour and clustering inputs give errors naming the argument", {
  for (case in wrong_neighbour_and_cluster_inputs) {
    expect_error(do.call(case[[1]], case[[2]]), case[[3]], info = case[[3]])
  }
})
