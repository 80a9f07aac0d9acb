quorvex_add_gtest(test_hclust cluster/hclust_test.cpp cluster/hclust_api_test.cpp)
