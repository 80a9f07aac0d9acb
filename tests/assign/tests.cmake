quorvex_add_gtest(assign_hungarian_test assign/hungarian_test.cpp assign/self_check_test.cpp)
quorvex_add_gtest(assign_report_test assign/report_test.cpp)
quorvex_add_gtest(assign_label_matching_test assign/label_matching_test.cpp)
# Refuses the k-th request of a call, the record's calloc included; reads the
# allocation sites its outcomes name from the sources.
quorvex_add_gtest(assign_outcome_test assign/outcome_test.cpp)
target_link_options(assign_outcome_test PRIVATE "LINKER:--wrap=calloc")
target_compile_definitions(assign_outcome_test PRIVATE QUORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# solveAssignment: worked cases, statuses, the self-check and the exhaustive
# search; the int32 solver's totals and larger problems in the large program;
# each scratch request refused in turn, and the bytes of scratch counted, in
# programs of their own (each replaces the non-throwing array new).
quorvex_add_gtest(assign_real_assignment_test assign/real_assignment_test.cpp)
quorvex_add_large_gtest(assign_real_assignment_large_test assign/real_assignment_large_test.cpp)
quorvex_add_gtest(assign_real_assignment_scratch_test assign/real_assignment_scratch_test.cpp)
quorvex_add_gtest(assign_real_assignment_scratch_bytes_test assign/real_assignment_scratch_bytes_test.cpp)
