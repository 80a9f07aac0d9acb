# Cross-cutting checks of the whole export surface: host vectors, memory
# exhaustion and concurrency.
find_package(Threads REQUIRED)

quorvex_add_gtest(hardening_host_vectors_test hardening/host_vectors_test.cpp)
quorvex_add_gtest(hardening_memory_exhaustion_test hardening/memory_exhaustion_test.cpp)
quorvex_add_gtest(hardening_concurrency_test hardening/concurrency_test.cpp hardening/shared_index_test.cpp)
target_link_libraries(hardening_concurrency_test PRIVATE Threads::Threads)
