# Argument checks shared by the exported functions. Each stops with a message
# that starts with the argument's name, so the compiled code only ever sees
# what it can take.

argument_error <- function(name, ...) {
  stop(sprintf("'%s' %s", name, paste0(...)), call. = FALSE)
}

check_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    argument_error(name, "must be TRUE or FALSE")
  }
  x
}

# Whole numbers in [lower, upper], as integers: R users write 2 for 2L, but a
# fraction, NA or Inf where a count or a node number goes is an error, and so
# is TRUE, which as.integer() would take for 1 (Python refuses bools too).
whole_numbers <- function(x, name, lower, upper) {
  if (!(is.numeric(x) || is.logical(x)) || is.object(x)) {
    argument_error(name, "must be numeric")
  }
  if (is.logical(x) && !all(is.na(x))) argument_error(name, "must be a number, not TRUE or FALSE")
  if (is.logical(x)) x <- as.integer(x)
  if (anyNA(x)) argument_error(name, "must not hold NA or NaN")
  if (is.double(x) && any(x != trunc(x) | is.infinite(x))) {
    argument_error(name, "must hold whole numbers")
  }
  outside <- x < lower | x > upper
  if (any(outside)) {
    argument_error(name, sprintf("must lie in %s..%s (it holds %s)", format(lower),
                                 format(upper), format(x[which(outside)[1]])))
  }
  as.integer(x)
}

# The limit the library states for every routine on a k x k matrix (k*k
# below 2^31), checked before anything of that size is allocated.
check_square_size <- function(k, name, what) {
  if (as.double(k)^2 >= 2^31) {
    argument_error(name, sprintf("%s %.0f: k*k must be below 2^31 (at most 46340)", what, k))
  }
}

check_count <- function(x, name, lower = 0, upper = .Machine$integer.max) {
  if (length(x) != 1L) argument_error(name, "must be one number")
  whole_numbers(x, name, lower, upper)
}

# The status the glue returned with its value, raised as an R error: glue
# results are list(status, detail, value).
glue_value <- function(res, name) {
  status <- res[[1L]]
  if (status == 0L) return(res[[3L]])
  at <- res[[2L]]
  switch(as.character(status),
    "1" = argument_error(name, sprintf("must not hold NA or NaN (entry [%.0f, %.0f])", at[1], at[2])),
    "2" = argument_error(name, sprintf("must not hold negative entries (entry [%.0f, %.0f]); 0 means no edge",
                                       at[1], at[2])),
    "3" = argument_error(name, "has more non-zero entries than 2^31 - 1"),
    "4" = stop(structure(class = c("quorvex_out_of_memory", "error", "condition"),
                         list(message = paste0("quorvex: the library could not obtain its scratch storage",
                                               if (is.character(res[[3L]])) {
                                                 sprintf(" (%s, line %.0f)", res[[3L]], at[1])
                                               }),
                              call = NULL))),
    "5" = stop(structure(class = c("quorvex_failed_check", "error", "condition"),
                         list(message = paste("quorvex: the assignment solver's result failed its optimality",
                                              "self-check; please report this"),
                              call = NULL))),
    "7" = argument_error(name, sprintf("must be exactly symmetric ([%.0f, %.0f] differs from [%.0f, %.0f])",
                                       at[1], at[2], at[2], at[1])),
    "8" = argument_error(name, sprintf("must not hold -Inf (entry [%.0f, %.0f]) unless 'missing' is -Inf",
                                       at[1], at[2])),
    stop(sprintf("quorvex: the library refused the input of '%s' (status %.0f)", name, at[1]),
         call. = FALSE))
}
