# The randomised agglomerative clustering, repeated with seeds from R's
# generator.

cluster_size_histogram <- function(d, missing = NULL, repeats = 1L, max_distance = Inf, cores = 1L) {
  if (inherits(d, "dist")) {
    n <- attr(d, "Size")
    if (is.null(n)) argument_error("d", "is a dist object without a Size attribute")
    if (!is.numeric(n) || length(n) != 1L || is.na(n) || n < 0 || n != round(n)) {
      argument_error("d", sprintf("is a dist object whose Size is not a count (%s)",
                                  paste(format(n), collapse = " ")))
    }
    if (length(d) != n * (n - 1) / 2) {
      argument_error("d", sprintf("is a dist object of the wrong size (%d distances for Size %s)",
                                  length(d), format(n)))
    }
    # A dist of doubles is the library's condensed form already: it is
    # handed over as it is, attributes and all.
    values <- if (is.double(d)) d else as.double(unclass(d))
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
  if (cores == 1L || repeats == 1L) return(clustering_value(histogram(seeds), n))
  parts <- split(seeds, cut(seq_along(seeds), min(cores, repeats), labels = FALSE))
  runs <- parallel::mclapply(parts, histogram, mc.cores = cores, mc.set.seed = FALSE)
  counts <- lapply(runs, function(res) {
    if (inherits(res, "try-error")) stop(res, call. = FALSE)
    clustering_value(res, n)
  })
  Reduce(`+`, counts)
}

# The codes of the clustering glue beside the shared ones: a negative
# distance, sums that could overflow, and Ctrl-C between two runs, which is
# raised as R's own interrupt condition (tryCatch(interrupt = ) sees it; with
# no handler the call is abandoned as by an interrupt).
clustering_value <- function(res, n) {
  at <- res[[2L]]
  switch(as.character(res[[1L]]),
    "31" = argument_error("d", sprintf(paste("must not hold negative distances ([%.0f, %.0f]);",
                                             "mark missing ones with 'missing' or NA"), at[1], at[2])),
    "32" = argument_error("d", sprintf(paste("holds distances too large: a pair of clusters sums up to",
                                             "n^2/4 = %g of them, and n^2/4 times the largest |distance|",
                                             "(%g) must be below the largest double; scale them down"),
                                       n * n / 4, res[[3L]])),
    "33" = {
      signalCondition(structure(class = c("interrupt", "condition"),
                                list(message = "cluster_size_histogram: interrupted", call = NULL)))
      invokeRestart("abort")
    },
    glue_value(res, "d"))
}
