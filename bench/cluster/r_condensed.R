# One run of cluster_size_histogram on a dist against stats::hclust(d,
# "average") and fastcluster::hclust(d, "average") on the same dist: time
# and peak memory, each call in an R process of its own. Memory is the peak
# resident size during the call minus the size just before it (the dist
# already built), from /proc/self/status after clearing the peak.
#   tools/r-package build && R CMD INSTALL -l LIB build/quorvex_<version>.tar.gz
#   R_LIBS=LIB Rscript bench/cluster/r_condensed.R [n ...]
args <- commandArgs(trailingOnly = TRUE)
status_kib <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(strsplit(trimws(sub(".*:", "", line)), " +")[[1]][1])
}

if (length(args) >= 1 && args[1] == "--child") {
  peer <- args[2]; kind <- args[3]; n <- as.integer(args[4]); share <- as.numeric(args[5])
  set.seed(1)
  x <- if (kind == "uniform") matrix(runif(10 * n), n) else {
    centres <- matrix(runif(50) * 10, 5)
    centres[sample.int(5, n, replace = TRUE), ] + matrix(rnorm(10 * n, sd = 0.5), n)
  }
  d <- dist(x)
  if (share > 0 && peer == "quorvex") d[runif(length(d)) < share] <- NA
  call <- switch(peer,
    quorvex = { suppressPackageStartupMessages(library(quorvex)); function() cluster_size_histogram(d) },
    hclust = function() stats::hclust(d, "average"),
    fastcluster = function() fastcluster::hclust(d, "average"))
  invisible(gc())
  before <- status_kib("VmRSS")
  writeLines("5", "/proc/self/clear_refs")
  seconds <- system.time(call())[["elapsed"]]
  peak <- status_kib("VmHWM")
  cat(seconds, (peak - before) * 1024, "\n")
  quit(save = "no")
}

sizes <- if (length(args)) as.integer(args) else c(1000L, 2000L, 4000L, 8000L)
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
measure <- function(peer, kind, n, share) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script, "--child", peer, kind, n, share),
                 stdout = TRUE)
  as.numeric(strsplit(trimws(tail(out, 1)), " +")[[1]])
}
cat("| n | points | missing | quorvex s | hclust s | fastcluster s | q/hclust | q/fc |",
    "quorvex B/n² | hclust B/n² | fc B/n² |\n|---|---|---|---|---|---|---|---|---|---|---|\n")
for (n in sizes) for (kind in c("uniform", "blobs")) for (share in c(0, 0.1)) {
  q <- measure("quorvex", kind, n, share)
  h <- measure("hclust", kind, n, share)
  f <- measure("fastcluster", kind, n, share)
  # The peers have no missing distances: NA marks nothing to them, so they
  # are timed on the complete dist beside it.
  nn <- as.double(n) * n
  cat(sprintf("| %d | %s | %d %% | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", n, kind,
              as.integer(share * 100), q[1], h[1], f[1], q[1] / h[1], q[1] / f[1], q[2] / nn, h[2] / nn, f[2] / nn))
}
cat("(input: 4 n² bytes of dist, held before each call)\n")
