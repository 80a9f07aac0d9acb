# solve_assignment (the library's solveAssignment) against clue::solve_LSAP
# on uniform real costs, one core, in one run: each row the median of
# several calls of each, alternated, with every matrix built before timing.
#
#   Rscript bench/assign/real_assignment_r_vs_clue.R
suppressPackageStartupMessages({
  library(quorvex)
  library(clue)
})
set.seed(1)
cat("| problem | quorvex ms | clue ms | ratio | same total |\n|---|---|---|---|---|\n")
for (k in c(500, 1000, 2000)) {
  cost <- matrix(runif(k * k), k)
  repeats <- if (k <= 1000) 7 else 3
  ours <- theirs <- numeric(0)
  for (r in seq_len(repeats)) {
    ours <- c(ours, system.time(a <- solve_assignment(cost))[["elapsed"]])
    theirs <- c(theirs, system.time(b <- as.integer(solve_LSAP(cost)))[["elapsed"]])
  }
  same <- isTRUE(all.equal(sum(cost[cbind(1:k, a)]), sum(cost[cbind(1:k, b)]), tolerance = 1e-12))
  q <- stats::median(ours)
  s <- stats::median(theirs)
  cat(sprintf("| uniform, k = %d | %.1f | %.1f | %.3f | %s |\n", k, q * 1e3, s * 1e3, q / s,
              if (same) "yes" else "NO"))
}
