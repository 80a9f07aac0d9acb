# Cross-cutting checks of the whole export surface: host vectors, memory
# exhaustion and concurrency.
find_package(Threads REQUIRED)

quorvex_add_gtest(hardening_host_vectors_test hardening/host_vectors_test.cpp)
quorvex_add_gtest(hardening_memory_exhaustion_test hardening/memory_exhaustion_test.cpp)
quorvex_add_gtest(hardening_concurrency_test hardening/concurrency_test.cpp hardening/shared_index_test.cpp)
target_link_libraries(hardening_concurrency_test PRIVATE Threads::Threads)
quorvex_add_gtest(hardening_status_forms_test hardening/status_forms_test.cpp)

# A copy of the library whose scratch requests fail on demand, next to
# libquorvex.so, for the Python table that fails each request of each
# function in turn (python/tests/test_failing_scratch.py). Besides the
# library's names it exports quorvex_scratch_failure(long grants): the
# requests made since the previous call, after which `grants` are granted
# (negative: all).
add_library(quorvex_failing_scratch SHARED ${_qv_all_objects} hardening/failing_scratch_library.cpp)
target_compile_definitions(quorvex_failing_scratch PRIVATE QUORVEX_FAILING_SCRATCH)
target_include_directories(quorvex_failing_scratch PRIVATE ${PROJECT_SOURCE_DIR}/r/src)
target_link_libraries(quorvex_failing_scratch PRIVATE quorvex_flags)
target_link_options(quorvex_failing_scratch PRIVATE "LINKER:--wrap=calloc" "LINKER:-Bsymbolic-functions")
set_target_properties(quorvex_failing_scratch PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
