quorvex_add_gtest(assign_hungarian_test assign/hungarian_test.cpp assign/self_check_test.cpp)
quorvex_add_gtest(assign_report_test assign/report_test.cpp)
quorvex_add_gtest(assign_label_matching_test assign/label_matching_test.cpp)
# Refuses the k-th request of a call, the record's calloc included; reads the
# allocation sites its outcomes name from the sources.
quorvex_add_gtest(assign_outcome_test assign/outcome_test.cpp)
target_link_options(assign_outcome_test PRIVATE "LINKER:--wrap=calloc")
target_compile_definitions(assign_outcome_test PRIVATE QUORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# A host build that reports the kernel's outcome itself compiles every source
# but the printing edges (src/assign/sources.cmake). Those objects alone link
# into a shared object with no undefined symbol of their own; outside the
# builds whose bound checks or coverage counters (gcov's runtime) print, none
# of them writes to stderr or ends the process either.
add_library(assign_host_build SHARED $<TARGET_OBJECTS:quorvex_objects>)
target_link_libraries(assign_host_build PRIVATE quorvex_flags)
target_link_options(assign_host_build PRIVATE "LINKER:--no-undefined")
set(_qv_bounds_print OFF)
if(QUORVEX_SANITIZE OR QUORVEX_FUZZ OR QUORVEX_COVERAGE)
  set(_qv_bounds_print ON)
endif()
add_test(NAME assign.host_build_without_printing_edges
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:assign_host_build> -DNM=${CMAKE_NM}
    -DBOUNDS_PRINT=${_qv_bounds_print} -P ${CMAKE_CURRENT_SOURCE_DIR}/assign/check_host_build.cmake)

# solveAssignment: worked cases, statuses, the self-check and the exhaustive
# search; the int32 solver's totals and larger problems in the large program;
# each scratch request refused in turn, and the bytes of scratch counted, in
# programs of their own (each replaces the non-throwing array new).
quorvex_add_gtest(assign_real_assignment_test assign/real_assignment_test.cpp)
quorvex_add_large_gtest(assign_real_assignment_large_test assign/real_assignment_large_test.cpp)
quorvex_add_gtest(assign_real_assignment_scratch_test assign/real_assignment_scratch_test.cpp)
quorvex_add_gtest(assign_real_assignment_scratch_bytes_test assign/real_assignment_scratch_bytes_test.cpp)
