# SPDX-License-Identifier: Apache-2.0
# Checks that include/authz/authz.h includes every public header of the
# library (under authz/ and messages/, but for authz/internal/), as a sorted
# list, and nothing under authz/internal/.
# Run as: cmake -DINCLUDE_DIR=<include dir> -P CheckUmbrellaHeader.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE headers RELATIVE ${INCLUDE_DIR} ${INCLUDE_DIR}/authz/*.h ${INCLUDE_DIR}/messages/*.h)
# Headers under authz/internal/ serve the public headers only and are not API.
list(FILTER headers EXCLUDE REGEX "^authz/internal/")
list(REMOVE_ITEM headers authz/authz.h)
file(STRINGS ${INCLUDE_DIR}/authz/authz.h lines REGEX "^#include ")
set(included)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^#include [\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
  list(APPEND included ${header})
endforeach()

set(internal ${included})
list(FILTER internal INCLUDE REGEX "^authz/internal/")
if(internal)
  message(FATAL_ERROR "authz/authz.h includes internal headers: ${internal}")
endif()

set(missing)
foreach(header IN LISTS headers)
  if(NOT header IN_LIST included)
    list(APPEND missing ${header})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "authz/authz.h does not include: ${missing}")
endif()

set(sorted ${included})
list(SORT sorted)
if(NOT sorted STREQUAL included)
  message(FATAL_ERROR "the includes of authz/authz.h are not sorted")
endif()
list(LENGTH included count)
message(STATUS "authz/authz.h includes all ${count} public headers")
