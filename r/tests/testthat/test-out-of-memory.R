# A solve that cannot obtain its storage is an R error of its own class, and
# R goes on: shown in a child R whose address space is capped, so that the
# solver's allocation fails at once instead of exhausting the machine.
in_capped_r <- function(code, megabytes = 3000) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c("suppressPackageStartupMessages(library(quorvex))", code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  command <- sprintf("ulimit -v %d && '%s' --vanilla '%s' 2>&1", megabytes * 1024, rscript, script)
  system2("/bin/sh", c("-c", shQuote(command)), stdout = TRUE, env = paste0("R_LIBS=", paste(.libPaths(), collapse = ":")))
}

test_that("a solve without storage raises quorvex_out_of_memory and R goes on", {
  skip_on_os(c("windows", "mac", "solaris"))
  skip_on_cran()
  out <- in_capped_r(c(
    "caught <- function(e) cat('class', class(e)[1], '\\n')",
    # 1 x 3e7 costs (240 MB): the solver's lists need 44 bytes a column,
    # 1.3 GB, past the cap.
    "tryCatch(solve_assignment(matrix(1, 1, 3e7)), quorvex_out_of_memory = caught)",
    # 40000 labels: the contingency table alone needs 6.4 GB.
    "tryCatch(match_labels(1:40000, 1:40000), quorvex_out_of_memory = caught)",
    "cat('still running', solve_assignment(matrix(c(2, 1, 1, 2), 2)), '\\n')"), megabytes = 1200)
  expect_identical(sum(grepl("^class quorvex_out_of_memory", out)), 2L, info = paste(out, collapse = "\n"))
  expect_true(any(grepl("^still running 2 1", out)), info = paste(out, collapse = "\n"))
})

test_that("each outcome of the compiled code becomes an error of its class", {
  outcome <- function(status, value = NULL) list(status, c(54, 0), value)
  expect_error(quorvex:::glue_value(outcome(4L, "hungarian_init"), "cost"),
               "could not obtain its scratch storage \\(hungarian_init, line 54\\)", class = "quorvex_out_of_memory")
  expect_error(quorvex:::glue_value(outcome(4L), "x"), "storage$", class = "quorvex_out_of_memory")
  expect_error(quorvex:::glue_value(outcome(5L), "cost"), "self-check", class = "quorvex_failed_check")
})
