# The randomised agglomerative clustering, repeated with seeds from R's
# generator.

cluster_size_histogram <- function(d, missing = NULL, repeats = 1L, max_distance = Inf, cores = 1L) {
  if (inherits(d, "dist")) {
    n <- attr(d, "Size")
    if (!is.numeric(n) || length(n) != 1L || is.na(n) || n < 0 || length(d) != n * (n - 1) / 2) {
      argument_error("d", sprintf("is a dist object of the wrong size (%d distances for Size %s)",
                                  length(d), format(n)))
    }
    values <- as.double(unclass(d))
  } else if (is.matrix(d) && is.numeric(d)) {
    if (nrow(d) != ncol(d)) argument_error("d", sprintf("must be square (it is %d x %d)", nrow(d), ncol(d)))
    n <- nrow(d)
    values <- d
    storage.mode(values) <- "double"
  } else {
    argument_error("d", "must be a dist object or a symmetric numeric matrix")
  }
  if (n > 46340) argument_error("d", "must describe at most 46340 objects")
  if (!is.null(missing) && (!is.numeric(missing) || length(missing) != 1L || is.na(missing))) {
    argument_error("missing", "must be NULL or one number")
  }
  if (!is.numeric(max_distance) || length(max_distance) != 1L || is.na(max_distance)) {
    argument_error("max_distance", "must be one number")
  }
  repeats <- check_count(repeats, "repeats", 1)
  cores <- check_count(cores, "cores", 1)
  if (as.double(repeats) * n > .Machine$integer.max) {
    argument_error("repeats", "times n must stay below 2^31 (the counts are integers)")
  }
  missing <- if (is.null(missing)) NULL else as.double(missing)
  max_distance <- as.double(max_distance)
  histogram <- function(seeds) {
    .Call(C_quorvex_cluster_histogram, values, as.integer(n), missing, max_distance, seeds)
  }
  # All seeds are drawn here, before any work is shared out, so that
  # set.seed() gives the same histogram whatever the number of cores.
  seeds <- sample.int(.Machine$integer.max, repeats, replace = TRUE)
  if (cores == 1L || repeats == 1L) return(glue_value(histogram(seeds), "d"))
  parts <- split(seeds, cut(seq_along(seeds), min(cores, repeats), labels = FALSE))
  runs <- parallel::mclapply(parts, histogram, mc.cores = cores, mc.set.seed = FALSE)
  counts <- lapply(runs, function(res) {
    if (inherits(res, "try-error")) stop(res, call. = FALSE)
    glue_value(res, "d")
  })
  Reduce(`+`, counts)
}
