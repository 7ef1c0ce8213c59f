# Installation: libraries, headers, the CMake package (find_package(VeskPqc) giving vesk::pqc
# and vesk::pqc_static) and the pkg-config file vesk-pqc.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vesk-pqc vesk-pqc-static EXPORT VeskPqcTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/vesk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VeskPqc)
install(EXPORT VeskPqcTargets NAMESPACE vesk:: DESTINATION ${VESK_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VeskPqcConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/VeskPqcConfig.cmake INSTALL_DESTINATION ${VESK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeskPqcConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeskPqcConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VeskPqcConfigVersion.cmake
        DESTINATION ${VESK_CMAKE_DIR})

# The prefix is found relative to the .pc file, so an installed tree may be moved.
file(RELATIVE_PATH VESK_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
# The static archive's C++ runtime (VESK_CXX_RUNTIME_LIBS, from the compiler) as linker flags.
set(VESK_PC_CXX_RUNTIME "")
foreach(lib IN LISTS VESK_CXX_RUNTIME_LIBS)
  if(lib MATCHES "^-" OR IS_ABSOLUTE "${lib}")
    string(APPEND VESK_PC_CXX_RUNTIME " ${lib}")
  else()
    string(APPEND VESK_PC_CXX_RUNTIME " -l${lib}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk-pqc.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vesk-pqc.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vesk-pqc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
