# Adaptive and nearest neighbours of the rows of a matrix of points.

point_matrix <- function(x) {
  if (is.data.frame(x)) x <- as.matrix(x)
  if (is.numeric(x) && is.null(dim(x))) x <- matrix(x, ncol = 1L)
  if (!is.matrix(x) || !is.numeric(x)) {
    argument_error("x", "must be a numeric matrix (one point a row) or a numeric vector")
  }
  if (!all(is.finite(x))) argument_error("x", "must hold finite coordinates (no NA, NaN or Inf)")
  if (ncol(x) == 0L) argument_error("x", "must have at least one column (coordinate)")
  if (as.double(nrow(x)) * ncol(x) >= 2^31) argument_error("x", "must have fewer than 2^31 entries")
  storage.mode(x) <- "double"
  # The selection needs every distance below 2^53, so that no point can be
  # taken for its own candidate.
  if (nrow(x) > 1L) {
    spans <- apply(x, 2L, function(column) diff(range(column)))
    if (!(sqrt(sum(spans^2)) < 2^53)) argument_error("x", "spans more than 2^53 (distances too large)")
  }
  x
}

# A count of neighbours is a number: TRUE for 1 is more likely a slip.
neighbour_count <- function(x, name, upper) {
  if (is.logical(x) && !anyNA(x)) argument_error(name, "must be a number, not TRUE or FALSE")
  check_count(x, name, 0, upper)
}

neighbour_counts <- function(k_min, k_max, n) {
  k_max <- neighbour_count(k_max, "k_max", max(0, n - 1))
  k_min <- neighbour_count(k_min, "k_min", .Machine$integer.max)
  if (k_min > k_max) argument_error("k_min", sprintf("must not exceed 'k_max' (%d > %d)", k_min, k_max))
  c(k_min, k_max)
}

# The rows of n points in blocks small enough that Ctrl-C, which the glue
# answers at the start of each block, is answered within about a second:
# about 2^16 rows where the tree serves the cloud, fewer where every row
# scans all n points. At least one block a core; any split gives the same
# rows. The blocks are grouped into one run of consecutive blocks a core.
row_blocks <- function(n, cores, tree, dim) {
  if (n == 0L) return(list(list(c(0, 0))))
  per_block <- if (tree) 65536 else max(1, floor(2e8 / (as.double(n) * dim)))
  blocks <- max(min(cores, n), ceiling(n / per_block))
  starts <- unique(floor(seq(0, n, length.out = blocks + 1L)))
  all <- lapply(seq_len(length(starts) - 1L), function(b) c(starts[b], starts[b + 1L] - starts[b]))
  groups <- min(cores, length(all))
  split(all, ceiling(seq_along(all) * groups / length(all)))
}

# select(block) for every block, the groups on forked workers that share
# the index (built before the fork) with the parent; the parts in order.
by_blocks <- function(n, cores, tree, dim, select) {
  groups <- row_blocks(n, cores, tree, dim)
  run_group <- function(group) lapply(group, select)
  parts <- if (length(groups) == 1L) {
    list(run_group(groups[[1L]]))
  } else {
    parallel::mclapply(groups, run_group, mc.cores = length(groups))
  }
  for (res in parts) if (inherits(res, "try-error")) stop(res, call. = FALSE)
  unlist(parts, recursive = FALSE, use.names = FALSE)
}

# The library's spatial index of the cloud t(xt) (a numeric vector),
# built once for all blocks.
neighbour_index <- function(xt, k_max) {
  glue_value(.Call(C_quorvex_neighbour_index, xt, k_max), name = "x")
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
  weights_t <- NULL
  if (!is.null(weights)) {
    if (inherits(weights, "dist")) {
      if (attr(weights, "Size") != n) argument_error("weights", sprintf("must describe %d points", n))
      weights <- as.matrix(weights)
    }
    if (!is.matrix(weights) || !is.numeric(weights) || any(dim(weights) != n)) {
      argument_error("weights", sprintf("must be NULL or a numeric %d x %d matrix", n, n))
    }
    if (!all(is.finite(weights))) argument_error("weights", "must hold finite values")
    if (as.double(n) * n >= 2^31) argument_error("weights", "must have fewer than 2^31 entries")
    # By rows, as the library reads it: weights[i, g] is the measure of
    # neighbour g of point i. Its first cell, the unused diagonal entry of
    # point 1, is 0, because the library takes a negative first value for
    # "no matrix".
    if (n > 0L) {
      weights_t <- t(weights)
      storage.mode(weights_t) <- "double"
      weights_t[1L] <- 0
    }
  }
  angle <- as.double(angle_limit)
  xt <- t(x)
  index <- neighbour_index(xt, k[2])
  parts <- by_blocks(n, cores, length(index) > 16L, ncol(x), function(b) {
    .Call(C_quorvex_adaptive_neighbours, xt, k[1], k[2], angle, weights_t, index, as.integer(b[1]),
          as.integer(b[2]))
  })
  do.call(rbind, lapply(parts, glue_value, name = "x"))
}

nearest_neighbours <- function(x, k, cores = 1L) {
  x <- point_matrix(x)
  k <- neighbour_count(k, "k", max(0, nrow(x) - 1))
  cores <- check_cores(cores)
  xt <- t(x)
  index <- neighbour_index(xt, k)
  parts <- by_blocks(nrow(x), cores, length(index) > 16L, ncol(x), function(b) {
    .Call(C_quorvex_nearest_neighbours, xt, k, index, as.integer(b[1]), as.integer(b[2]))
  })
  parts <- lapply(parts, glue_value, name = "x")
  list(id = do.call(rbind, lapply(parts, `[[`, 1L)), dist = do.call(rbind, lapply(parts, `[[`, 2L)))
}
