# Registers a GoogleTest executable with CTest, one CTest test a GoogleTest
# suite (listed after each link by cmake/LanthornSuiteTests.cmake): a process
# start (the toolkit's libraries bound by the loader, and for a window test the
# toolkit, the X connection and the GL context) costs more than most tests.
# Tests of one suite share the process, so none may leave state behind for
# the next. Test suites whose name ends in "Gui" need a display and carry the
# label `gui`; ./test.sh runs every test against Xvfb servers of its own, and
# a suite of window tests draws on one server of its own, test after test.
# CTest names are the GoogleTest suite names as they are: parameterised cases
# keep the readable names their suites give them, never a dump of the
# parameter's bytes, which changes with every build (ctest -R and
# --rerun-failed need stable names).
# DISPLAY_TESTS names further suites ("Suite.*") or tests that need a display
# although their names do not say so; they are labelled `gui` as well.
# Time limits. Each test, and each stretch between tests, may take
# LANTHORN_TEST_TIME_LIMIT seconds before the test program stops itself and
# names it (tests/support/testTimeLimit.h); LANTHORN_TEST_TIME_LIMIT in the
# environment changes it for one run, 0 for none (under a debugger). The
# slowest test that passes, on a machine whose every core ran other builds
# and tests, took 200 s; a test's own waits give up after 120 s. Sanitized
# code runs several times slower. CTest's limit for a suite is one test's
# limit and a minute, and a fifth of it more for each test of the suite (the
# slowest suite, 39 window tests, took 600 s on that machine, an eighth of
# its limit): a test that hangs is stopped by its own program and named
# there, and CTest's limit remains for what that cannot stop (a program stuck
# before its main, or stopped from outside).
if(LANTHORN_SANITIZE)
  set(lanthorn_default_test_time_limit 1800)
else()
  set(lanthorn_default_test_time_limit 600)
endif()
set(LANTHORN_TEST_TIME_LIMIT ${lanthorn_default_test_time_limit} CACHE STRING
    "Seconds each test may take before its program stops it")
set(LANTHORN_SUITE_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/LanthornSuiteTests.cmake")
function(lanthorn_discover_tests target)
  cmake_parse_arguments(ARG "" "" "DISPLAY_TESTS" ${ARGN})
  set(display_filter "*Gui.*")
  foreach(pattern IN LISTS ARG_DISPLAY_TESTS)
    string(APPEND display_filter ":${pattern}")
  endforeach()
  set(suite_tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(display_tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_display_suites.cmake")
  # Mesa's drivers leak a little and are unloaded before the leak check, so
  # their reports carry no names a suppression could match: the window tests
  # run without it. A test that looks for its window by title must not find
  # the window of another test's editor: each suite takes a display of its
  # own from the servers ./test.sh lists for CTest, or takes turns on
  # $DISPLAY without that list (tests/support/test_main.cpp).
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${suite_tests_file}" "${display_tests_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "FILTER=-${display_filter}"
            -D "TIMEOUT=60"
            -D "TEST_TIME_LIMIT=${LANTHORN_TEST_TIME_LIMIT}"
            -D "CTEST_FILE=${suite_tests_file}"
            -P "${LANTHORN_SUITE_TESTS_SCRIPT}"
    COMMAND "${CMAKE_COMMAND}"
            -D "EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "FILTER=${display_filter}"
            -D "DISPLAY=ON"
            -D "TIMEOUT=60"
            -D "TEST_TIME_LIMIT=${LANTHORN_TEST_TIME_LIMIT}"
            -D "CTEST_FILE=${display_tests_file}"
            -P "${LANTHORN_SUITE_TESTS_SCRIPT}"
    VERBATIM)
  set(suite_include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${suite_include_file}"
    "if(EXISTS \"${suite_tests_file}\" AND EXISTS \"${display_tests_file}\")\n"
    "  include(\"${suite_tests_file}\")\n"
    "  include(\"${display_tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "  set_tests_properties(${target}_NOT_BUILT PROPERTIES TIMEOUT 60)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suite_include_file}")
endfunction()

# Test files compiled in batches (cmake/LanthornUnity.cmake: the rules a file
# of a batch follows, and which files stay out by themselves). Test files add
# one rule: name shared test helpers in full (`orvane::test::LogCapture`)
# inside a nested namespace: there `test::` alone finds the nested
# namespace's own `test` once another file of the batch has declared one.
# -DLANTHORN_TEST_UNITY=OFF compiles each test file on its own (quicker while
# editing one test file again and again).
option(LANTHORN_TEST_UNITY "Compile the test files of a target in batches" ON)
# Processor time of 32 editor test files against one file a unit: batches
# of 4 take 0.72 of it, 8 take 0.70, 16 take 0.55 (tbx_tests: 8 files 0.51,
# 16 files 0.45). A target's batches still outnumber two cores.
set(LANTHORN_TEST_UNITY_BATCH 16 CACHE STRING "Test files per batch of a unity build")

function(lanthorn_test_unity target)
  if(NOT LANTHORN_TEST_UNITY)
    return()
  endif()
  lanthorn_unity(${target} ${LANTHORN_TEST_UNITY_BATCH})
endfunction()

# GoogleTest, GoogleMock and the standard headers the tests use most,
# precompiled once per test target: a test file then spends its time on its
# own code. Further system headers (wxWidgets for the editor's tests) come as
# arguments. Test code is compiled without optimisation (tests/CMakeLists.txt),
# so GCC's optimiser warnings, which misfire inside libstdc++ when its headers
# come from a precompiled header, do not run.
function(lanthorn_test_pch target)
  lanthorn_precompile_headers(${target}
    <algorithm> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <set> <sstream> <string> <thread> <vector> <gmock/gmock.h> <gtest/gtest.h> ${ARGN})
endfunction()
