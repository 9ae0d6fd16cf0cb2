# Unit tests: GoogleTest from the system, or built from the sources that
# Debian's googletest package ships (for cross builds). Without either the
# unit tests are left out, and UNIT_TESTS says so to the test lanes, which
# refuse such a build; the programs and the end-to-end tests do not need it.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources to build when no installed GoogleTest is found")
if(NOT TARGET GTest::gtest_main)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND AND EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest_main)  # newer googletest makes it itself
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()
endif()
if(TARGET GTest::gtest_main)
  set(UNIT_TESTS ON CACHE INTERNAL "Unit tests are built")
  include(GoogleTest)
else()
  set(UNIT_TESTS OFF CACHE INTERNAL "Unit tests are built")
  message(WARNING "GoogleTest not found (Debian package libgtest-dev, or its "
                  "sources in GOOGLETEST_SOURCE_DIR): the unit tests are not built")
endif()

# add_unit_tests(NAME SOURCES... LIBS libs...)
function(add_unit_tests name)
  if(NOT UNIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
