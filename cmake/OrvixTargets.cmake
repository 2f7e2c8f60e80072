# orvix_precompile(<target> <headers>...)
# Precompiles the heaviest third-party headers once per target instead of once
# per source file (ORVIX_PCH=OFF turns it off, for example to check includes).
function(orvix_precompile target)
  if(ORVIX_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# orvix_library(<folder> [DEPS <targets>...])
# One static library per folder of src/, built from every source below it.
# Headers are included by their path under src/ ("platform/run_loop.h").
function(orvix_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  orvix_precompile(${name} <nlohmann/json.hpp>)
endfunction()

# orvix_test(<folder> [DEPS <targets>...])
# One GoogleTest executable per folder of tests/, each test registered with CTest.
function(orvix_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} hangreport testhome testsupport GTest::gmock GTest::gtest_main)
  orvix_precompile(${name}_tests <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
  # The test sources themselves are compiled without optimisation: they are
  # mostly GoogleTest's macros and matchers, which take twice as long to
  # compile optimised and run no faster for it; the code under test, in the
  # libraries, keeps the build's own flags.
  if(ORVIX_TESTS_UNOPTIMISED)
    target_compile_options(${name}_tests PRIVATE -O0)
  endif()
  target_compile_definitions(${name}_tests PRIVATE
    ORVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVIX_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources"
    ORVIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
