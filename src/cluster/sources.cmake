list(APPEND QUORVEX_SOURCES
  src/cluster/hclust.cpp
  src/cluster/hclust_api.cpp)
list(APPEND QUORVEX_EXPORTS
  rand_hclust)
