# SPDX-License-Identifier: Apache-2.0
# RapidJSON and Boost are header-only here; both come from Debian's packages.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h)
if(NOT RAPIDJSON_INCLUDE_DIR)
  message(FATAL_ERROR "RapidJSON headers not found: install the Debian package rapidjson-dev")
endif()
find_path(BOOST_INCLUDE_DIR boost/utility/string_view.hpp)
if(NOT BOOST_INCLUDE_DIR)
  message(FATAL_ERROR "Boost headers not found: install the Debian package libboost-dev")
endif()
