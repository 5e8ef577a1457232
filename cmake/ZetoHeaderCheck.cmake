# SPDX-License-Identifier: Apache-2.0
# Every header compiles on its own: one generated source per header, each
# including its header twice (the second time checks the include guard), all
# built into one object library as part of the normal build.
file(GLOB_RECURSE zeto_public_headers CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/include/*.h)
file(GLOB zeto_test_headers CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/*.h)

set(zeto_header_check_sources)
foreach(header IN LISTS zeto_public_headers zeto_test_headers)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
  # Written only when the text changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
  list(APPEND zeto_header_check_sources ${source})
endforeach()

add_library(zeto-header-check OBJECT ${zeto_header_check_sources})
target_include_directories(zeto-header-check PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(zeto-header-check PRIVATE Zeto::authz GTest::gtest GTest::gmock)

# The umbrella header lists every public header of the library.
add_test(NAME umbrella_header_test
  COMMAND ${CMAKE_COMMAND} -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckUmbrellaHeader.cmake)
