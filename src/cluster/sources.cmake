list(APPEND QUORVEX_SOURCES
  src/cluster/quick_sort.cpp
  src/cluster/sort_api.cpp
  src/cluster/nearest_candidates.cpp
  src/cluster/neighbours.cpp
  src/cluster/neighbours_api.cpp
  src/cluster/hclust.cpp
  src/cluster/hclust_api.cpp)
list(APPEND QUORVEX_EXPORTS
  partitionner
  quickSort
  estimK_RML
  rand_hclust)
list(APPEND QUORVEX_EXPORTS_1_1
  rand_hclust_seeded)
