include(CMakePackageConfigHelpers)

install(TARGETS quorvex EXPORT quorvexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(_qv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quorvex)
install(EXPORT quorvexTargets NAMESPACE quorvex:: DESTINATION ${_qv_cmake_dir})

configure_package_config_file(cmake/quorvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quorvexConfig.cmake INSTALL_DESTINATION ${_qv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quorvexConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quorvexConfig.cmake
              ${PROJECT_BINARY_DIR}/quorvexConfigVersion.cmake
        DESTINATION ${_qv_cmake_dir})

# The .pc file locates the prefix from its own place, so an install with
# --prefix at install time still points at the right folders.
file(RELATIVE_PATH QUORVEX_PC_TO_PREFIX
  /_/${CMAKE_INSTALL_LIBDIR}/pkgconfig /_)
configure_file(cmake/quorvex.pc.in ${PROJECT_BINARY_DIR}/quorvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quorvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
