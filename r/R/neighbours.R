# Adaptive and nearest neighbours of the rows of a matrix of points.

point_matrix <- function(x) {
  if (is.data.frame(x)) x <- as.matrix(x)
  if (is.numeric(x) && is.null(dim(x))) x <- matrix(x, ncol = 1L)
  if (!is.matrix(x) || !is.numeric(x)) {
    argument_error("x", "must be a numeric matrix (one point a row) or a numeric vector")
  }
  if (!all(is.finite(x))) argument_error("x", "must hold finite coordinates (no NA, NaN or Inf)")
  storage.mode(x) <- "double"
  # The selection needs every distance below 2^53, so that no point can be
  # taken for its own candidate.
  if (nrow(x) > 1L) {
    spans <- apply(x, 2L, function(column) diff(range(column)))
    if (!(sqrt(sum(spans^2)) < 2^53)) argument_error("x", "spans more than 2^53 (distances too large)")
  }
  x
}

neighbour_counts <- function(k_min, k_max, n) {
  k_max <- check_count(k_max, "k_max", 0, max(0, n - 1))
  k_min <- check_count(k_min, "k_min", 0, .Machine$integer.max)
  if (k_min > k_max) argument_error("k_min", sprintf("must not exceed 'k_max' (%d > %d)", k_min, k_max))
  c(k_min, k_max)
}

adaptive_neighbours <- function(x, k_min, k_max, angle_limit = 0, weights = NULL) {
  x <- point_matrix(x)
  n <- nrow(x)
  k <- neighbour_counts(k_min, k_max, n)
  if (!is.numeric(angle_limit) || length(angle_limit) != 1L || is.na(angle_limit)) {
    argument_error("angle_limit", "must be one number (not NA or NaN)")
  }
  if (!is.null(weights)) {
    if (inherits(weights, "dist")) {
      if (attr(weights, "Size") != n) argument_error("weights", sprintf("must describe %d points", n))
      weights <- as.matrix(weights)
    }
    if (!is.matrix(weights) || !is.numeric(weights) || any(dim(weights) != n)) {
      argument_error("weights", sprintf("must be NULL or a numeric %d x %d matrix", n, n))
    }
    if (!all(is.finite(weights))) argument_error("weights", "must hold finite values")
    storage.mode(weights) <- "double"
  }
  res <- .Call(C_quorvex_adaptive_neighbours, x, k[1], k[2], as.double(angle_limit), weights)
  glue_value(res, "x")
}

nearest_neighbours <- function(x, k) {
  x <- point_matrix(x)
  k <- check_count(k, "k", 0, max(0, nrow(x) - 1))
  found <- glue_value(.Call(C_quorvex_nearest_neighbours, x, k), "x")
  names(found) <- c("id", "dist")
  found
}
