# quorvex from base R through .C: every host entry point on small inputs
# whose results are known, checked as it goes (it stops at the first wrong
# result, so the test command runs it).
#
#   Rscript examples/demo.R [build/libquorvex.so]
#
# What R users need to know, shown below:
#   - .C passes every argument as a pointer to a copy, which is the convention
#     of the host entry points; the results come back as the list .C returns.
#   - Types must match exactly: as.integer for every int32 (a double where an
#     int is expected is read as its first four bytes, 0 for 5.0), as.double
#     for every real.
#   - NaN, NA and Inf are refused by .C unless NAOK = TRUE.
#   - PACKAGE = names the library as dyn.load registered it ("libquorvex").
#   - R stores matrices by columns, the library reads them by rows: pass t(m)
#     (for a symmetric matrix it makes no difference), and read a table of
#     rows back with matrix(out, n, byrow = TRUE).
#   - Node numbers are 1-based with 0 for "none", as in R, except
#     getOptAssign's matches, which are 0-based.

args <- commandArgs(trailingOnly = TRUE)
library_file <- if (length(args) >= 1) args[1] else file.path("build", "libquorvex.so")
dll <- dyn.load(library_file)
lib <- dll[["name"]]

shown <- function(value) {
  if (is.matrix(value)) {
    return(paste(apply(value, 1, paste, collapse = " "), collapse = " / "))
  }
  if (!is.null(names(value))) return(paste(names(value), value, sep = " -> ", collapse = ", "))
  paste(value, collapse = " ")
}

expect <- function(what, got, wanted) {
  if (!identical(got, wanted)) {
    stop(sprintf("%s: got %s, expected %s", what, shown(got), shown(wanted)), call. = FALSE)
  }
  cat(sprintf("  %-52s %s\n", what, shown(got)))
}

# A row-major copy of an R matrix: the layout every quorvex matrix has.
row_major <- function(m) as.double(t(m))

cat(sprintf("quorvex from R %s.%s: %s, PACKAGE = \"%s\"\n",
            R.version$major, R.version$minor, library_file, lib))

# ---- getConnex: component labels ---------------------------------------------
cat("getConnex\n")
n <- 5L
a <- matrix(0, n, n)
a[cbind(c(1, 3, 4), c(2, 4, 5))] <- 1
a <- a + t(a)                                   # edges 1-2, 3-4, 4-5
labels <- .C("getConnex", adjacency = row_major(a), n = n, symmetric = 1L,
             labels = integer(n), PACKAGE = lib)$labels
expect("labels (1 + the first node of each component)", labels, c(1L, 1L, 3L, 3L, 3L))
expect("the same as factor codes", as.integer(factor(labels)), c(1L, 1L, 2L, 2L, 2L))
# n passed as a double: its first four bytes read as the int 0, so nothing is
# labelled and no error is raised.
wrong <- .C("getConnex", adjacency = row_major(a), n = 5, symmetric = 1L,
            labels = integer(5), PACKAGE = lib)$labels
expect("n = 5 (a double, not 5L): nothing labelled", wrong, integer(5))

# ---- dijkstra: shortest paths ------------------------------------------------
cat("dijkstra\n")
# w[c, i] is the length of the edge from c to i; NA is no edge.
w <- matrix(c(0, 1, 4,  0,
              0, 0, 2,  NA,
              0, 0, 0,  0,
              1, 0, 0,  0), 4, 4, byrow = TRUE)
n <- nrow(w)
refused <- tryCatch(.C("dijkstra", row_major(w), n, 1L, double(3 * n), PACKAGE = lib),
                    error = function(e) conditionMessage(e))
expect("without NAOK = TRUE the NA is refused", grepl("NA", refused), TRUE)
shortest <- function(weights, source) {
  out <- .C("dijkstra", weights = weights, n = nrow(w), source = as.integer(source),
            paths = double(3 * n), NAOK = TRUE, PACKAGE = lib)$paths
  list(distance = out[1:n], predecessor = as.integer(out[n + 1:n]),
       hops = as.integer(out[2 * n + 1:n]))
}
from1 <- shortest(row_major(w), 1)
# unreached nodes keep n * (largest weight) + 1 = 17
expect("distances from node 1", from1$distance, c(0, 1, 3, 17))
expect("predecessors (0: none)", from1$predecessor, c(0L, 1L, 2L, 0L))
expect("edges on each path", from1$hops, c(0L, 1L, 2L, 0L))
expect("from node 4", shortest(row_major(w), 4)$distance, c(1, 2, 4, 0))
# Without t() the library reads every edge backwards.
expect("as.double(w) without t(): the reversed graph", shortest(as.double(w), 1)$distance,
       c(0, 17, 17, 1))

# ---- getOptAssign: matching two labelings ------------------------------------
cat("getOptAssign\n")
truth <- factor(c("oak", "oak", "elm", "elm", "elm", "ash"))
found <- c(2L, 2L, 3L, 3L, 1L, 1L)
codes <- as.integer(truth)                      # levels ash elm oak -> 1 2 3
k <- max(nlevels(truth), max(found))
match <- .C("getOptAssign", labelsA = codes, labelsB = found, k = as.integer(k),
            len = length(codes), maximise = 1L, match = integer(k), PACKAGE = lib)$match
expect("matches (0-based labels of the second labeling)", match, c(0L, 2L, 1L))
expect("so each level pairs with", setNames(match + 1L, levels(truth)),
       c(ash = 1L, elm = 3L, oak = 2L))

# ---- estimK_RML: adaptive neighbours -----------------------------------------
cat("estimK_RML\n")
points <- matrix(c(0, 0,  1, 0,  2, 0,  3, 0), ncol = 2, byrow = TRUE)   # four points on a line
n <- nrow(points)
k_max <- 3L
neighbours <- function(k_min, angle) {
  out <- .C("estimK_RML", points = row_major(points), weights = -1, n = n, dim = ncol(points),
            kMin = as.integer(k_min), kMax = k_max, angleLimit = as.double(angle),
            neighbours = integer(n * k_max), PACKAGE = lib)$neighbours
  matrix(out, n, byrow = TRUE)                  # row i: the neighbours of point i, then 0
}
expect("rows, k_min 1, angle limit 0", neighbours(1, 0),
       matrix(c(2L, 0L, 0L,  3L, 1L, 0L,  2L, 4L, 0L,  3L, 0L, 0L), n, byrow = TRUE))
expect("rows, k_min = k_max = 3", neighbours(3, 0),
       matrix(c(2L, 3L, 4L,  3L, 1L, 4L,  2L, 4L, 1L,  3L, 2L, 1L), n, byrow = TRUE))

# ---- rand_hclust_seeded: randomised clustering ------------------------------
cat("rand_hclust_seeded\n")
# Two groups, {1, 2, 3} and {4, 5}, whose distances to each other are missing
# (marked -1): however the draws fall, they end as one cluster each.
x <- c(0, 0.4, 1.1, 5, 5.7)
d <- as.matrix(dist(x))
group <- c(1, 1, 1, 2, 2)
d[outer(group, group, "!=")] <- -1
n <- nrow(d)
cluster <- function(seed, counts = integer(n)) {
  .C("rand_hclust_seeded", distances = row_major(d), n = n, missing = -1, sizeCounts = counts,
     seed = as.integer(seed), PACKAGE = lib)$sizeCounts
}
set.seed(2026)                                  # R's own generator gives the seeds
seeds <- sample.int(.Machine$integer.max, 20)
histogram <- integer(n)
for (seed in seeds) histogram <- cluster(seed, histogram)
expect("histogram over 20 seeds (count of each size)", histogram, c(0L, 20L, 20L, 0L, 0L))
# Without missing distances every draw order ends in one cluster.
d <- as.matrix(dist(x))
expect("no distance missing: one cluster of 5", cluster(seeds[1]), c(0L, 0L, 0L, 0L, 1L))
# Four points on a line where only neighbours may merge: the draws decide
# between {1 2} {3 4} and {1} {2 3} {4}, and the same seed repeats its run.
d <- as.matrix(dist(0:3))
d[d > 1.5] <- -1
n <- nrow(d)
runs <- apply(sapply(seeds, cluster), 2, paste, collapse = " ")
expect("every run is one of the two outcomes", all(runs %in% c("0 2 0 0", "2 1 0 0")), TRUE)
cat(sprintf("  %-52s %d and %d\n", "runs ending in {1 2} {3 4} and in {1} {2 3} {4}",
            sum(runs == "0 2 0 0"), sum(runs == "2 1 0 0")))
expect("the same seed, the same run", paste(cluster(seeds[7]), collapse = " "), runs[7])
calendar <- .C("rand_hclust", distances = row_major(d), n = n, missing = -1,
               sizeCounts = integer(n), PACKAGE = lib)$sizeCounts
expect("rand_hclust, seeded from the clock: all 4 counted", sum(calendar * seq_len(n)), 4L)

dyn.unload(library_file)
cat("all R checks passed\n")
