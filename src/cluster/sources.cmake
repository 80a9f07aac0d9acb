# The index-carrying sort and the neighbour selection built on it, then the
# randomised clustering, which uses neither.
list(APPEND QUORVEX_SOURCES
  src/cluster/neighbours/quick_sort.cpp
  src/cluster/neighbours/quick_sort_api.cpp
  src/cluster/neighbours/nearest_candidates.cpp
  src/cluster/neighbours/kd_tree.cpp
  src/cluster/neighbours/candidate_search.cpp
  src/cluster/neighbours/neighbour_index.cpp
  src/cluster/neighbours/neighbour_index_api.cpp
  src/cluster/neighbours/neighbours.cpp
  src/cluster/neighbours/neighbours_api.cpp
  src/cluster/hclust/huge_pages.cpp
  src/cluster/hclust/hclust.cpp
  src/cluster/hclust/storage.cpp
  src/cluster/hclust/incremental_sums.cpp
  src/cluster/hclust/rescore.cpp
  src/cluster/hclust/draw.cpp
  src/cluster/hclust/check.cpp
  src/cluster/hclust/hclust_api.cpp)
