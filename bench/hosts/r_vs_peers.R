# The R package against its peers in the same R session: medians of repeated
# runs, and their ratio (quorvex / peer; below 1 is faster).
#   tools/r-package && R CMD INSTALL -l LIB build/quorvex_<version>.tar.gz
#   R_LIBS=LIB Rscript bench/hosts/r_vs_peers.R [repeats]
# Peers that are not installed are left out.
suppressPackageStartupMessages(library(quorvex))
args <- commandArgs(trailingOnly = TRUE)
repeats <- if (length(args) >= 1) as.integer(args[1]) else 7L

seconds <- function(f) system.time(f())[["elapsed"]]

rows <- list()
# The two are timed in turn, run by run, so that a change in the machine's
# load falls on both alike.
compare <- function(task, ours, peer_name, peer) {
  ours()  # warm-up: first touch of the inputs, lazy loading of the peer
  peer()
  times <- vapply(seq_len(repeats), function(i) c(seconds(ours), seconds(peer)), c(0, 0))
  q <- median(times[1, ])
  p <- median(times[2, ])
  rows[[length(rows) + 1L]] <<- data.frame(task = task, quorvex_s = q, peer = peer_name, peer_s = p,
                                           ratio = q / p)
}
have <- function(pkg) requireNamespace(pkg, quietly = TRUE)

random_weights <- function(n, density, seed) {
  set.seed(seed)
  w <- matrix(0, n, n)
  edges <- which(runif(n * n) < density)
  w[edges] <- runif(length(edges), 0.5, 2)
  w
}

# ---- graphs ---------------------------------------------------------------------
w <- random_weights(2000, 0.01, 1)
if (have("igraph")) {
  compare("connected_components, directed, n 2000, 1% dense", function() connected_components(w),
          "igraph build + components", function() {
            igraph::components(igraph::graph_from_adjacency_matrix(w, mode = "directed", weighted = TRUE),
                               mode = "weak")
          })
  from <- seq(1L, 2000L, by = 20L)
  compare("shortest_distances, 100 sources, n 2000, 1% dense", function() shortest_distances(w, from),
          "igraph build + distances", function() {
            g <- igraph::graph_from_adjacency_matrix(w, mode = "directed", weighted = TRUE)
            igraph::distances(g, v = from, mode = "out")
          })
}
if (have("Matrix")) {
  # The dense route against the compressed rows on the same graph, where a
  # dense matrix takes the dense route (more than half of its entries set).
  dense <- random_weights(2000, 0.6, 2)
  sparse <- Matrix::Matrix(dense, sparse = TRUE)
  from <- seq(1L, 2000L, by = 20L)
  compare("shortest_distances, 100 sources, n 2000, 60% dense: dense route",
          function() shortest_distances(dense, from),
          "the same as a Matrix (sparse route)", function() shortest_distances(sparse, from))
}

# ---- assignments ----------------------------------------------------------------
if (have("clue")) {
  set.seed(3)
  cost <- matrix(sample.int(1000L, 500L * 500L, replace = TRUE), 500L)
  compare("solve_assignment, k 500, costs 1..1000", function() solve_assignment(cost),
          "clue::solve_LSAP", function() clue::solve_LSAP(cost))
}

# ---- neighbours -----------------------------------------------------------------
set.seed(4)
points <- matrix(runif(3e5), ncol = 3)
if (have("RANN")) {
  compare("nearest_neighbours, 10^5 points in 3-D, k 10", function() nearest_neighbours(points, 10),
          "RANN::nn2 (k 11, the point itself first)", function() RANN::nn2(points, k = 11))
  compare("adaptive_neighbours, the same, k_min 3, k_max 10", function() adaptive_neighbours(points, 3, 10),
          "RANN::nn2 (k 11, the point itself first)", function() RANN::nn2(points, k = 11))
}
if (have("dbscan")) {
  compare("nearest_neighbours, 10^5 points in 3-D, k 10", function() nearest_neighbours(points, 10),
          "dbscan::kNN", function() dbscan::kNN(points, 10))
}

# ---- clustering -----------------------------------------------------------------
set.seed(5)
d <- dist(matrix(rnorm(2000), ncol = 2))
compare("cluster_size_histogram, n 1000, one run", function() cluster_size_histogram(d),
        "stats::hclust(method = \"average\")", function() stats::hclust(d, method = "average"))

table <- do.call(rbind, rows)
table$quorvex_s <- signif(table$quorvex_s, 3)
table$peer_s <- signif(table$peer_s, 3)
table$ratio <- round(table$ratio, 3)
cat(sprintf("R %s.%s, quorvex %s, medians of %d runs\n", R.version$major, R.version$minor,
            library_version(), repeats))
print(table, row.names = FALSE, right = FALSE)
