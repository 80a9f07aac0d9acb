# Optimal matching of two labelings and integer assignment problems.

match_labels <- function(x, y, maximum = TRUE) {
  check_flag(maximum, "maximum")
  x_codes <- label_codes(x, "x")
  y_codes <- label_codes(y, "y")
  if (length(x) != length(y)) {
    argument_error("y", sprintf("must have the length of 'x' (%d, not %d)", length(x), length(y)))
  }
  x_labels <- attr(x_codes, "labels")
  y_labels <- attr(y_codes, "labels")
  # The table is square: labels of the larger labeling matched with one of
  # the padding labels of the smaller have no partner.
  k <- max(length(x_labels), length(y_labels))
  check_square_size(k, if (length(x_labels) >= length(y_labels)) "x" else "y", "has k distinct labels, k =")
  res <- .Call(C_quorvex_match_labels, as.vector(x_codes), as.vector(y_codes), k, maximum)
  match <- glue_value(res, "x")[seq_along(x_labels)] + 1L
  match[match > length(y_labels)] <- NA_integer_
  stats::setNames(y_labels[match], as.character(x_labels))
}

# Codes 1..k of a labeling, with its k labels (factor levels, or the sorted
# distinct values) as the attribute "labels".
label_codes <- function(x, name) {
  if (!is.atomic(x) || is.null(x) || !is.null(dim(x)) && length(dim(x)) > 1L) {
    argument_error(name, "must be a vector or factor of labels")
  }
  if (is.raw(x)) argument_error(name, "must not be a raw vector; give integer, character or factor labels")
  if (anyNA(x)) argument_error(name, "must not hold NA labels")
  if (length(x) > .Machine$integer.max) argument_error(name, "has more than 2^31 - 1 items")
  labels <- if (is.factor(x)) levels(x) else sort(unique(x))
  codes <- if (is.factor(x)) as.integer(x) else match(x, labels)
  structure(codes, labels = if (is.factor(x)) factor(labels, levels = labels) else labels)
}

solve_assignment <- function(cost, maximum = FALSE) {
  check_flag(maximum, "maximum")
  # TRUE and FALSE cost 1 and 0, as the Python package reads a bool matrix.
  if (is.matrix(cost) && is.logical(cost)) storage.mode(cost) <- "integer"
  if (!is.matrix(cost) || !(is.double(cost) || is.integer(cost))) {
    argument_error("cost", "must be a numeric matrix")
  }
  if (anyNA(cost)) argument_error("cost", "must not hold NA or NaN")
  invalid <- if (maximum) Inf else -Inf
  if (any(cost == invalid)) {
    argument_error("cost", sprintf("must not hold %s when %s (%s marks a forbidden cell)", invalid,
                                   if (maximum) "maximising" else "minimising", -invalid))
  }
  res <- .Call(C_quorvex_solve_assignment, cost, maximum)
  # Statuses of the library that glue_value does not know (detail: the code).
  if (res[[1L]] == 6L) {
    switch(as.character(res[[2L]][1]),
      "13" = argument_error("cost", "holds finite costs whose range max - min exceeds the largest double"),
      "14" = stop(structure(class = c("quorvex_infeasible", "error", "condition"),
                            list(message = paste("quorvex: the assignment is infeasible: no choice of",
                                                 "min(nrow(cost), ncol(cost)) cells avoids the forbidden ones",
                                                 sprintf("(%s)", -invalid)),
                                 call = NULL))))
  }
  glue_value(res, "cost")
}
