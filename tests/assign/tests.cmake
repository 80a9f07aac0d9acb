quorvex_add_gtest(assign_hungarian_test assign/hungarian_test.cpp assign/self_check_test.cpp)
quorvex_add_gtest(assign_report_test assign/report_test.cpp)
quorvex_add_gtest(assign_label_matching_test assign/label_matching_test.cpp)
# Refuses the k-th request of a call, the record's calloc included; reads the
# allocation sites its outcomes name from the sources.
quorvex_add_gtest(assign_outcome_test assign/outcome_test.cpp)
target_link_options(assign_outcome_test PRIVATE "LINKER:--wrap=calloc")
target_compile_definitions(assign_outcome_test PRIVATE QUORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
