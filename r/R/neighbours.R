# Adaptive and nearest neighbours of the rows of a matrix of points.

point_matrix <- function(x) {
  if (is.data.frame(x)) x <- as.matrix(x)
  if (is.numeric(x) && is.null(dim(x))) x <- matrix(x, ncol = 1L)
  if (!is.matrix(x) || !is.numeric(x)) {
    argument_error("x", "must be a numeric matrix (one point a row) or a numeric vector")
  }
  if (!all(is.finite(x))) argument_error("x", "must hold finite coordinates (no NA, NaN or Inf)")
  if (ncol(x) == 0L) argument_error("x", "must have at least one column (coordinate)")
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

# The rows of n points as one block per worker, each block a call of its
# own: a call builds its own spatial index, so more blocks than workers
# would build it more often for nothing. Any split gives the same rows.
row_blocks <- function(n, cores) {
  if (n == 0L) return(list(c(0, 0)))
  blocks <- max(1L, min(cores, n))
  starts <- unique(floor(seq(0, n, length.out = blocks + 1L)))
  lapply(seq_len(length(starts) - 1L), function(b) c(starts[b], starts[b + 1L] - starts[b]))
}

by_blocks <- function(n, cores, select) {
  blocks <- row_blocks(n, cores)
  if (length(blocks) == 1L) return(list(select(blocks[[1L]])))
  parts <- parallel::mclapply(blocks, select, mc.cores = min(cores, length(blocks)))
  for (res in parts) if (inherits(res, "try-error")) stop(res, call. = FALSE)
  parts
}

check_cores <- function(cores) {
  cores <- check_count(cores, "cores", 1)
  if (cores > 1L && .Platform$OS.type == "windows") argument_error("cores", "must be 1 on Windows (forks are needed)")
  cores
}

adaptive_neighbours <- function(x, k_min, k_max, angle_limit = 0, weights = NULL, cores = 1L) {
  x <- point_matrix(x)
  n <- nrow(x)
  k <- neighbour_counts(k_min, k_max, n)
  cores <- check_cores(cores)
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
  angle <- as.double(angle_limit)
  parts <- by_blocks(n, cores, function(b) {
    .Call(C_quorvex_adaptive_neighbours, x, k[1], k[2], angle, weights, as.integer(b[1]), as.integer(b[2]))
  })
  do.call(rbind, lapply(parts, glue_value, name = "x"))
}

nearest_neighbours <- function(x, k, cores = 1L) {
  x <- point_matrix(x)
  k <- check_count(k, "k", 0, max(0, nrow(x) - 1))
  cores <- check_cores(cores)
  parts <- by_blocks(nrow(x), cores, function(b) {
    .Call(C_quorvex_nearest_neighbours, x, k, as.integer(b[1]), as.integer(b[2]))
  })
  parts <- lapply(parts, glue_value, name = "x")
  list(id = do.call(rbind, lapply(parts, `[[`, 1L)), dist = do.call(rbind, lapply(parts, `[[`, 2L)))
}
