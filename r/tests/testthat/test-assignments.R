lsap_total <- function(cost, columns) sum(cost[cbind(seq_along(columns), columns)])

test_that("assignments reach clue's totals, minimising and maximising", {
  skip_if_not_installed("clue")
  for (seed in 1:30) {
    set.seed(seed)
    rows <- sample(1:40, 1)
    cols <- rows + sample(0:5, 1)
    cost <- matrix(sample(0:(seed * 7), rows * cols, replace = TRUE), rows, cols)
    for (maximum in c(FALSE, TRUE)) {
      got <- solve_assignment(cost, maximum)
      info <- sprintf("seed %d, %d x %d, maximum %s", seed, rows, cols, maximum)
      expect_identical(length(unique(got)), rows, info = info)
      expect_true(all(got >= 1 & got <= cols), info = info)
      peer <- as.integer(clue::solve_LSAP(cost, maximum = maximum))
      expect_identical(lsap_total(cost, got), lsap_total(cost, peer), info = info)
    }
  }
})

test_that("known assignments, negative and fractional costs", {
  cost <- matrix(c(4, 2, 3, 1, 0, 2, 3, 5, 2), 3)
  expect_identical(solve_assignment(cost), c(2L, 1L, 3L))
  expect_identical(solve_assignment(cost, maximum = TRUE), c(1L, 3L, 2L))
  expect_identical(solve_assignment(matrix(0L, 3, 3)), 1:3)
  # TRUE and FALSE cost 1 and 0, as a bool matrix does in Python.
  expect_identical(solve_assignment(matrix(c(TRUE, FALSE, FALSE, TRUE), 2)), c(2L, 1L))
  expect_identical(solve_assignment(-cost), solve_assignment(cost, maximum = TRUE))
  expect_identical(solve_assignment(cost / 7 - 0.25), c(2L, 1L, 3L))
  big <- matrix(c(2^31 - 1, -2^31, 0, 5), 2)
  expect_identical(solve_assignment(big), c(2L, 1L))
  expect_identical(solve_assignment(matrix(c(1e300, -1e300, 0, 1e300), 2)), c(2L, 1L))
  expect_identical(solve_assignment(matrix(0, 0, 3)), integer(0))
  expect_identical(solve_assignment(matrix(0, 3, 0)), rep(NA_integer_, 3))
  expect_identical(solve_assignment(matrix(7, 1, 1)), 1L)
  # One row takes its better column, one column its better row.
  expect_identical(solve_assignment(matrix(c(3, 1), 1)), 2L)
  expect_identical(solve_assignment(matrix(c(3, 1), 2)), c(NA, 1L))
})

test_that("Inf cells are forbidden, -Inf when maximising", {
  cost <- matrix(c(Inf, 2, 0.5, 1, Inf, Inf), 3)   # rows Inf 1 / 2 Inf / 0.5 Inf
  expect_identical(solve_assignment(cost), c(2L, NA, 1L))
  expect_identical(solve_assignment(-cost, maximum = TRUE), c(2L, NA, 1L))
  expect_identical(solve_assignment(t(cost)), c(3L, 1L))
})

test_that("more rows than columns leave the costliest rows out as NA", {
  cost <- matrix(c(9, 1, 5, 7, 8, 5, 1, 9), 4)
  expect_identical(solve_assignment(cost), c(NA, 1L, 2L, NA))
  expect_identical(solve_assignment(cost, maximum = TRUE), c(1L, NA, NA, 2L))
})

test_that("infeasible problems raise quorvex_infeasible", {
  expect_error(solve_assignment(matrix(c(Inf, 1, Inf, 2), 2)), "infeasible", class = "quorvex_infeasible")
  expect_error(solve_assignment(matrix(c(-Inf, 1, -Inf, 2), 2), maximum = TRUE), class = "quorvex_infeasible")
  expect_error(solve_assignment(matrix(c(1, 2, 3, Inf, Inf, Inf), 3)), class = "quorvex_infeasible")
})

test_that("a result the self-check refuses raises quorvex_failed_check", {
  # The only assignment's total is not a finite double.
  expect_error(solve_assignment(matrix(c(1.7e308, Inf, 8.5e307, 1.7e308), 2)), class = "quorvex_failed_check")
})

test_that("fractional costs of any shape reach clue's totals", {
  skip_if_not_installed("clue")
  for (seed in 1:30) {
    set.seed(seed)
    rows <- sample(1:40, 1)
    cols <- sample(1:40, 1)
    cost <- matrix(runif(rows * cols), rows, cols)
    for (maximum in c(FALSE, TRUE)) {
      got <- solve_assignment(cost, maximum)
      info <- sprintf("seed %d, %d x %d, maximum %s", seed, rows, cols, maximum)
      chosen <- !is.na(got)
      expect_identical(sum(chosen), min(rows, cols), info = info)
      expect_identical(anyDuplicated(got[chosen]), 0L, info = info)
      # clue takes no more rows than columns: the transpose for tall ones.
      if (rows <= cols) {
        peer <- as.integer(clue::solve_LSAP(cost, maximum = maximum))
        expect_equal(lsap_total(cost, got), lsap_total(cost, peer), info = info, tolerance = 1e-12)
      } else {
        peer <- as.integer(clue::solve_LSAP(t(cost), maximum = maximum))
        expect_equal(sum(cost[cbind(which(chosen), got[chosen])]), lsap_total(t(cost), peer),
                     info = info, tolerance = 1e-12)
      }
    }
  }
})

agreement <- function(x, y, m) sum(m[as.character(x)] == y, na.rm = TRUE)

test_that("matchings reach clue's agreement on the contingency table", {
  skip_if_not_installed("clue")
  for (seed in 1:20) {
    set.seed(seed)
    k <- sample(1:9, 1)
    x <- sample(letters[1:k], 200, replace = TRUE)
    y <- sample(1:(k + seed %% 3), 200, replace = TRUE)
    for (maximum in c(TRUE, FALSE)) {
      m <- match_labels(x, y, maximum)
      table <- unclass(table(factor(x), factor(y)))
      size <- max(dim(table))
      square <- matrix(0, size, size)
      square[seq_len(nrow(table)), seq_len(ncol(table))] <- table
      peer <- clue::solve_LSAP(square, maximum = maximum)
      info <- sprintf("seed %d, maximum %s", seed, maximum)
      expect_identical(agreement(x, y, m), as.integer(sum(square[cbind(seq_len(size), peer)])), info = info)
      expect_false(anyDuplicated(stats::na.omit(m)) > 0, info = info)
    }
  }
})

test_that("matchings of factors, characters and numbers", {
  truth <- factor(c("oak", "oak", "elm", "elm", "elm", "ash"))
  found <- c(2L, 2L, 3L, 3L, 1L, 1L)
  expect_identical(match_labels(truth, found), c(ash = 1L, elm = 3L, oak = 2L))
  expect_identical(match_labels(found, truth),
                   stats::setNames(factor(c("ash", "oak", "elm"), levels = levels(truth)), c("1", "2", "3")))
  expect_identical(match_labels(c(0.5, 0.5, 2), c("b", "b", "a")), c("0.5" = "b", "2" = "a"))
  # More labels in x than in y: one is left without a partner.
  expect_identical(match_labels(c(1, 2, 2, 3, 3, 3), c(9, 9, 9, 8, 8, 8)), c("1" = NA, "2" = 9, "3" = 8))
  expect_identical(match_labels(integer(0), integer(0)), stats::setNames(integer(0), character(0)))
  expect_identical(match_labels(1, 5), c("1" = 5))
})
