# The library built by CMake, when the test command names it
# (QUORVEX_SHARED_LIBRARY): the package must give its results bit for bit,
# although R compiled the package with its own flags.
shared_library <- function() {
  path <- Sys.getenv("QUORVEX_SHARED_LIBRARY")
  if (!nzchar(path) || !file.exists(path)) skip("QUORVEX_SHARED_LIBRARY names no library")
  dll <- dyn.load(path)
  dll[["name"]]
}
