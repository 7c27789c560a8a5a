# Run after a test executable links (cmake/LanthornTesting.cmake): lists its
# GoogleTest tests that pass FILTER and writes CTEST_FILE, a CTest script
# with one test per GoogleTest suite. Each runs the executable once with
# --gtest_filter=<Suite>.*-<what FILTER leaves out>, so a suite pays one
# process start, not one per test; GoogleTest's own output names each test
# that failed (./test.sh gathers those names after the run).
#   cmake -D EXECUTABLE=... -D WORKING_DIR=... -D FILTER=-A.*:B.* -D TIMEOUT=60
#         -D CTEST_FILE=... -P LanthornSuiteTests.cmake
# Names: a suite's own name ("FilesTest", "Harbour/PropertyTemplateChoiceRows");
# a typed suite's instance takes its type ("LockContention<tbx::SpinLock>"),
# never a number that changes as types are added. A suite whose tests are all
# DISABLED_ is listed as a disabled CTest test.
cmake_minimum_required(VERSION 3.25)

foreach(required EXECUTABLE WORKING_DIR CTEST_FILE TIMEOUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "LanthornSuiteTests.cmake: ${required} is not set")
  endif()
endforeach()

set(suite_filter_args)
if(FILTER)
  set(suite_filter_args "--gtest_filter=${FILTER}")
endif()
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests ${suite_filter_args}
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${listing_result}):\n${listing}\n${listing_errors}")
endif()

# What the filter leaves out, appended to each suite's pattern.
set(excluded "")
if(FILTER MATCHES "^-(.*)$")
  set(excluded "-${CMAKE_MATCH_1}")
elseif(FILTER MATCHES "^[^-]*-(.*)$")
  set(excluded "-${CMAKE_MATCH_1}")
endif()

# A line of the listing never holds a bracket that ends a [==[ argument, but
# semicolons would split it as a list: they are replaced before the split.
string(REPLACE ";" "<semicolon>" listing "${listing}")
string(REPLACE "\n" ";" listing_lines "${listing}")

set(suites)
set(current "")
foreach(line IN LISTS listing_lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    # "Suite." or "Instance/Suite." or "Suite/0.  # TypeParam = T"
    string(REGEX REPLACE "\\.( +#.*)?$" "" current "${line}")
    set(name "${current}")
    if(line MATCHES "# TypeParam = (.*)$")
      set(type "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "/[0-9]+$" "" base "${current}")
      set(name "${base}<${type}>")
      string(REPLACE "<semicolon>" ";" name "${name}")
    endif()
    list(APPEND suites "${current}")
    set(suite_name_${current} "${name}")
    set(suite_enabled_${current} FALSE)
  else()
    string(STRIP "${line}" test)
    if(NOT current MATCHES "^DISABLED_" AND NOT test MATCHES "^DISABLED_")
      set(suite_enabled_${current} TRUE)
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${suite_name_${suite}}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${excluded}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
  if(NOT suite_enabled_${suite})
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
