# SPDX-License-Identifier: Apache-2.0
# Installation: the headers, the four libraries (shared, or static with
# BUILD_SHARED_LIBS=OFF), a CMake package (find_package(ZetoAuthz CONFIG)
# gives Zeto::messages, Zeto::core, Zeto::std-bindings and Zeto::authz) with
# its version file, and zeto-authz.pc for pkg-config.
include(CMakePackageConfigHelpers)

set(ZETO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZetoAuthz)

# The libraries find each other next to themselves wherever they are installed.
set_target_properties(zeto-messages zeto-core zeto-std-bindings zeto-authz PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS zeto-messages zeto-core zeto-std-bindings zeto-authz
  EXPORT ZetoAuthzTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

install(EXPORT ZetoAuthzTargets
  NAMESPACE Zeto::
  FILE ZetoAuthzTargets.cmake
  DESTINATION ${ZETO_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZetoAuthzConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZetoAuthzConfig.cmake
  INSTALL_DESTINATION ${ZETO_INSTALL_CMAKEDIR})
# While the major version is 0, every minor release may break the API: 0.2
# does not satisfy a request for 0.1.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(ZETO_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(ZETO_VERSION_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZetoAuthzConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${ZETO_VERSION_COMPATIBILITY})
install(FILES
  ${PROJECT_BINARY_DIR}/ZetoAuthzConfig.cmake
  ${PROJECT_BINARY_DIR}/ZetoAuthzConfigVersion.cmake
  DESTINATION ${ZETO_INSTALL_CMAKEDIR})

# The .pc file finds the prefix from its own place, so that the installed
# tree may be moved (or installed with --prefix / DESTDIR) as a whole.
set(ZETO_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZETO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ZETO_PC_UP "/root/${ZETO_PC_DIR}" "/root")
  string(REGEX REPLACE "/$" "" ZETO_PC_UP "${ZETO_PC_UP}")
  set(ZETO_PC_PREFIX "\${pcfiledir}/${ZETO_PC_UP}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZETO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ZETO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZETO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZETO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zeto-authz.pc.in ${PROJECT_BINARY_DIR}/zeto-authz.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zeto-authz.pc DESTINATION ${ZETO_PC_DIR})
