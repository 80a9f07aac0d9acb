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
  if (!is.matrix(cost) || !(is.double(cost) || is.integer(cost))) {
    argument_error("cost", "must be a numeric matrix")
  }
  if (nrow(cost) > ncol(cost)) {
    argument_error("cost", sprintf("must not have more rows than columns (it is %d x %d)",
                                   nrow(cost), ncol(cost)))
  }
  check_square_size(max(dim(cost)), "cost", "needs a k x k problem, k =")
  if (anyNA(cost)) argument_error("cost", "must not hold NA or NaN")
  if (is.double(cost)) {
    if (any(is.infinite(cost) | cost != trunc(cost))) {
      argument_error("cost", "must hold whole numbers (the solver works in 32-bit integers)")
    }
    if (length(cost) > 0 && (min(cost) < -2^31 || max(cost) > 2^31 - 1)) {
      argument_error("cost", "must lie within the 32-bit integer range -2^31..2^31 - 1")
    }
  }
  # Maximising minimises max(0, max(cost)) - cost, which must stay an int32.
  if (maximum && length(cost) > 0 && max(0, max(cost)) - min(cost) > 2^31 - 1) {
    argument_error("cost", "must span at most 2^31 - 1 from min(cost) to max(0, max(cost)) when maximising")
  }
  glue_value(.Call(C_quorvex_solve_assignment, cost, maximum), "cost")
}
