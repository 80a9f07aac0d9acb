# The inputs that one host checks, run through both: R and Python give the
# same verdict, each naming its own argument. Runs where the repository's
# Python package and Debian's interpreter are at hand (QUORVEX_ROOT, as the
# test command sets it, and QUORVEX_SHARED_LIBRARY); skipped elsewhere.

python_verdicts <- function(cases) {
  root <- Sys.getenv("QUORVEX_ROOT")
  library_path <- Sys.getenv("QUORVEX_SHARED_LIBRARY")
  python <- "/usr/bin/python3"
  if (!nzchar(root) || !nzchar(library_path) || !file.exists(python)) return(NULL)
  script <- tempfile(fileext = ".py")
  on.exit(unlink(script))
  writeLines(c(
    "import sys",
    "import numpy as np",
    "import quorvex",
    "from quorvex.optimize import linear_sum_assignment",
    "w = np.array([[0.0, 1.0], [1.0, 0.0]])",
    "cloud = np.array([[0.0, 0.0], [1.0, 1.0], [3.0, 0.0], [6.0, 2.0]])",
    "d = np.abs(np.subtract.outer([1.0, 2.0, 4.0], [1.0, 2.0, 4.0]))",
    "for line in sys.stdin.read().splitlines():",
    "    name, code = line.split('\\t')",
    "    try:",
    "        eval(code)",
    "        print(name, 'accepted', '', sep='\\t')",
    "    except ValueError as error:",
    "        print(name, 'refused', str(error).splitlines()[0], sep='\\t')"), script)
  input <- vapply(cases, function(case) paste(case$id, case$python, sep = "\t"), "")
  out <- system2(python, script, input = input, stdout = TRUE, stderr = TRUE,
                 env = c(paste0("PYTHONPATH=", file.path(root, "python")),
                         paste0("QUORVEX_LIBRARY=", library_path)))
  fields <- strsplit(out, "\t", fixed = TRUE)
  stats::setNames(lapply(fields, function(f) list(verdict = f[2], message = f[3])),
                  vapply(fields, `[`, "", 1))
}

r_verdict <- function(call) {
  tryCatch({
    eval(call)
    list(verdict = "accepted", message = "")
  }, error = function(e) list(verdict = "refused", message = conditionMessage(e)))
}

w <- matrix(c(0, 1, 1, 0), 2)
cloud <- matrix(c(0, 1, 3, 6, 0, 1, 0, 2), 4)
d <- dist(c(1, 2, 4))

# id, R call, Python expression, the verdict, the argument each names
hosts_cases <- list(
  list(id = "source TRUE", r = quote(shortest_distances(w, TRUE)),
       python = "quorvex.shortest_paths(w, True)", verdict = "refused", r_name = "from", py_name = "indices"),
  list(id = "sources TRUE, FALSE", r = quote(shortest_distances(w, c(TRUE, FALSE))),
       python = "quorvex.shortest_paths(w, [True, False])", verdict = "refused", r_name = "from",
       py_name = "indices"),
  list(id = "source a fraction", r = quote(shortest_distances(w, 1.5)),
       python = "quorvex.shortest_paths(w, 0.5)", verdict = "refused", r_name = "from", py_name = "indices"),
  list(id = "source past n", r = quote(shortest_distances(w, 3)),
       python = "quorvex.shortest_paths(w, 2)", verdict = "refused", r_name = "from", py_name = "indices"),
  list(id = "source in range", r = quote(shortest_distances(w, 2)),
       python = "quorvex.shortest_paths(w, 1)", verdict = "accepted"),
  list(id = "repeats TRUE", r = quote(cluster_size_histogram(d, repeats = TRUE)),
       python = "quorvex.cluster_size_histogram(d, repeats=True)", verdict = "refused", r_name = "repeats",
       py_name = "repeats"),
  list(id = "repeats 2", r = quote(cluster_size_histogram(d, repeats = 2)),
       python = "quorvex.cluster_size_histogram(d, repeats=2)", verdict = "accepted"),
  list(id = "k_min TRUE", r = quote(adaptive_neighbours(cloud, TRUE, 2)),
       python = "quorvex.adaptive_neighbours(cloud, True, 2)", verdict = "refused", r_name = "k_min",
       py_name = "k_min"),
  list(id = "k_max TRUE", r = quote(adaptive_neighbours(cloud, 0, TRUE)),
       python = "quorvex.adaptive_neighbours(cloud, 0, True)", verdict = "refused", r_name = "k_max",
       py_name = "k_max"),
  list(id = "k counts 1 and 2", r = quote(adaptive_neighbours(cloud, 1, 2)),
       python = "quorvex.adaptive_neighbours(cloud, 1, 2)", verdict = "accepted"),
  list(id = "46341 labels", r = quote(match_labels(rep(1, 46341), 1:46341)),
       python = "quorvex.optimal_matching(np.ones(46341), np.arange(46341))", verdict = "refused",
       r_name = "y", py_name = "distinct labels"),
  list(id = "70000 labels", r = quote(match_labels(1:70000, 1:70000)),
       python = "quorvex.optimal_matching(np.arange(70000), np.arange(70000))", verdict = "refused",
       r_name = "x", py_name = "distinct labels"),
  list(id = "NA label", r = quote(match_labels(c(1, NA), 1:2)),
       python = "quorvex.optimal_matching([1.0, float('nan')], [1, 2])", verdict = "refused", r_name = "x",
       py_name = "labels_a"),
  list(id = "labels of different lengths", r = quote(match_labels(1:3, 1:2)),
       python = "quorvex.optimal_matching([1, 2, 3], [1, 2])", verdict = "refused", r_name = "y",
       py_name = "labels_b"),
  # Real-valued assignment needs no k x k record: a wide problem is solved.
  list(id = "a 1 x 46341 problem", r = quote(solve_assignment(matrix(0L, 1, 46341))),
       python = "linear_sum_assignment(np.zeros((1, 46341), dtype=np.int32))", verdict = "accepted"),
  list(id = "a 2 x 3 problem", r = quote(solve_assignment(matrix(c(1L, 2L, 3L, 1L, 2L, 3L), 2))),
       python = "linear_sum_assignment(np.array([[1, 3, 2], [2, 1, 3]]))", verdict = "accepted"),
  list(id = "a logical cost matrix", r = quote(solve_assignment(matrix(c(TRUE, FALSE, FALSE, TRUE), 2))),
       python = "linear_sum_assignment(np.array([[True, False], [False, True]]))", verdict = "accepted")
)

test_that("both hosts give every checked input the same verdict, naming the argument", {
  skip_on_cran()
  from_python <- python_verdicts(hosts_cases)
  skip_if(is.null(from_python), "the repository's Python package is not at hand")
  for (case in hosts_cases) {
    r <- r_verdict(case$r)
    py <- from_python[[case$id]]
    expect_false(is.null(py), label = paste("Python's verdict on", case$id))
    expect_identical(c(r = r$verdict, python = py$verdict), c(r = case$verdict, python = case$verdict),
                     label = paste(case$id, "-", r$message, "/", py$message))
    if (case$verdict == "refused") {
      expect_true(startsWith(r$message, sprintf("'%s'", case$r_name)), label = paste(case$id, r$message))
      expect_true(grepl(case$py_name, py$message, fixed = TRUE), label = paste(case$id, py$message))
    }
  }
})
