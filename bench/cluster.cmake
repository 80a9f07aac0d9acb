include(${CMAKE_CURRENT_LIST_DIR}/hclust.cmake)
