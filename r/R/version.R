library_version <- function() {
  paste(.Call(C_quorvex_library_version), collapse = ".")
}
