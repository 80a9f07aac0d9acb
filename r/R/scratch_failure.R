# For tests, in a build installed with --configure-args=--enable-failing-scratch:
# the number of the library's scratch requests since the previous call, after
# which `grants` of them are granted and every later one fails (negative:
# all granted). NULL in a normal build.
scratch_failure <- function(grants = -1L) {
  .Call(C_quorvex_scratch_failure, as.integer(grants))
}
