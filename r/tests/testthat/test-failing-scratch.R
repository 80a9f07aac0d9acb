# Each R function with every scratch request of the library failed in turn:
# each such call raises quorvex_out_of_memory and returns nothing, and the
# same call with every request granted still gives its answer. Needs the
# package installed with --configure-args=--enable-failing-scratch (the R
# stage of tools/test does it); a normal build skips.

symmetric <- matrix(c(0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0), 4)
directed <- matrix(c(0, 0, 1, 0, 2, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 0), 4)
cloud <- matrix(c(0, 1, 3, 6, 10, 0, 1, 0, 2, 5), 5)

scratch_calls <- function() {
  calls <- list(
    "connected_components" = quote(connected_components(symmetric)),
    "propagation_labels" = quote(propagation_labels(directed)),
    "shortest_distances, dense route" = quote(shortest_distances(matrix(1, 4, 4) - diag(4), 1:2, TRUE)),
    "shortest_distances, sparse route" = quote(shortest_distances(directed, 1, TRUE)),
    "match_labels" = quote(match_labels(c(1, 1, 2, 3), c("b", "b", "a", "c"))),
    "solve_assignment" = quote(solve_assignment(matrix(c(4L, 2L, 3L, 1L, 0L, 2L, 3L, 5L, 2L), 3))),
    "nearest_neighbours" = quote(nearest_neighbours(cloud, 2)),
    "adaptive_neighbours" = quote(adaptive_neighbours(cloud, 1, 3)),
    "cluster_size_histogram" = quote(cluster_size_histogram(dist(c(1, 2, 4, 8, 9)), repeats = 2))
  )
  if (requireNamespace("Matrix", quietly = TRUE)) {
    sparse <- Matrix::Matrix(directed, sparse = TRUE)
    calls[["connected_components, Matrix"]] <- bquote(connected_components(.(sparse)))
    calls[["propagation_labels, Matrix"]] <- bquote(propagation_labels(.(sparse)))
    calls[["shortest_distances, Matrix"]] <- bquote(shortest_distances(.(sparse), 1:3))
  }
  calls
}

test_that("every failed scratch request is an R error with nothing returned", {
  skip_if(is.null(quorvex:::scratch_failure()), "not a build whose scratch requests can fail")
  on.exit(quorvex:::scratch_failure(-1L))
  for (name in names(calls <- scratch_calls())) {
    call <- calls[[name]]
    quorvex:::scratch_failure(-1L)
    set.seed(1)  # the clustering's seeds come from R's generator
    answer <- eval(call)
    requests <- quorvex:::scratch_failure(-1L)
    expect_gt(requests, 0, label = name)
    for (granted in seq_len(requests) - 1L) {
      quorvex:::scratch_failure(granted)
      got <- tryCatch(list(value = eval(call)), quorvex_out_of_memory = function(e) e)
      quorvex:::scratch_failure(-1L)
      expect_s3_class(got, "quorvex_out_of_memory")
      expect_null(got$value, label = sprintf("%s, request %d of %d refused", name, granted + 1, requests))
    }
    set.seed(1)
    expect_identical(eval(call), answer, label = name)
  }
})
