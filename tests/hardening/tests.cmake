# Cross-cutting checks of the whole export surface: host vectors, memory
# exhaustion and concurrency. Each check covers the exports the library has:
# QUORVEX_HAS_<name> is defined for every name in QUORVEX_EXPORTS.
find_package(Threads REQUIRED)

set(_qv_have_exports)
foreach(_qv_name IN LISTS QUORVEX_EXPORTS)
  list(APPEND _qv_have_exports QUORVEX_HAS_${_qv_name}=1)
endforeach()

foreach(_qv_check host_vectors memory_exhaustion concurrency)
  quorvex_add_gtest(hardening_${_qv_check}_test hardening/${_qv_check}_test.cpp)
  target_compile_definitions(hardening_${_qv_check}_test PRIVATE ${_qv_have_exports})
endforeach()
target_link_libraries(hardening_concurrency_test PRIVATE Threads::Threads)
