# Runs an R session written as the manual writes it and checks that it prints
# what the manual shows: the "#>" lines after a run of code are the output
# that code prints (its visible values, as at the R prompt), and code with
# no "#>" lines after it prints nothing. Exits non-zero naming each line of
# the manual whose output differs.
#   Rscript --vanilla tools/check-r-session.R session.R [first line in the manual]
args <- commandArgs(trailingOnly = TRUE)
lines <- readLines(args[1])
offset <- if (length(args) >= 2) as.integer(args[2]) - 1L else 0L
shown <- startsWith(lines, "#>")

printed <- function(code) {
  exprs <- parse(text = code, keep.source = FALSE)
  capture.output(for (e in exprs) {
    result <- withVisible(eval(e, globalenv()))
    if (result$visible) print(result$value)
  })
}

failures <- 0L
i <- 1L
while (i <= length(lines)) {
  first <- i
  while (i <= length(lines) && !shown[i]) i <- i + 1L
  code <- lines[seq_len(i - first) + first - 1L]
  expected <- character()
  while (i <= length(lines) && shown[i]) {
    expected <- c(expected, sub("^#> ?", "", lines[i]))
    i <- i + 1L
  }
  if (length(code) == 0L) next
  got <- printed(code)
  if (!identical(trimws(got, "right"), trimws(expected, "right"))) {
    failures <- failures + 1L
    cat(sprintf("line %d: the code from here prints\n", first + offset),
        paste0("#> ", got, "\n"), "but the manual shows\n", paste0("#> ", expected, "\n"),
        sep = "")
  }
}
if (failures > 0L) quit(status = 1)
