list(APPEND QUORVEX_SOURCES
  src/cluster/quick_sort.cpp
  src/cluster/quick_sort_api.cpp
  src/cluster/nearest_candidates.cpp
  src/cluster/kd_tree.cpp
  src/cluster/candidate_search.cpp
  src/cluster/neighbours.cpp
  src/cluster/neighbours_api.cpp
  src/cluster/huge_pages.cpp
  src/cluster/hclust.cpp
  src/cluster/hclust_storage.cpp
  src/cluster/hclust_sums.cpp
  src/cluster/hclust_rescore.cpp
  src/cluster/hclust_draw.cpp
  src/cluster/hclust_check.cpp
  src/cluster/hclust_api.cpp)
