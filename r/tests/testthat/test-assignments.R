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

test_that("known assignments, negative costs and the int32 extremes", {
  cost <- matrix(c(4, 2, 3, 1, 0, 2, 3, 5, 2), 3)
  expect_identical(solve_assignment(cost), c(2L, 1L, 3L))
  expect_identical(solve_assignment(cost, maximum = TRUE), c(1L, 3L, 2L))
  expect_identical(solve_assignment(matrix(0L, 3, 3)), 1:3)
  expect_identical(solve_assignment(-cost), solve_assignment(cost, maximum = TRUE))
  big <- matrix(c(2^31 - 1, -2^31, 0, 5), 2)
  expect_identical(solve_assignment(big), c(2L, 1L))
  expect_identical(solve_assignment(matrix(c(2^31 - 1, 0, 0, 2^31 - 1), 2), maximum = TRUE), 1:2)
  expect_identical(solve_assignment(matrix(0, 0, 3)), integer(0))
  expect_identical(solve_assignment(matrix(7, 1, 1)), 1L)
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
