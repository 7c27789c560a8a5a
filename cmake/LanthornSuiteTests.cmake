# Run after a test executable links (cmake/LanthornTesting.cmake): lists its
# GoogleTest tests that pass FILTER and writes CTEST_FILE, a CTest script
# with one test per GoogleTest suite. Each runs the executable once with
# --gtest_filter=<Suite>.*-<what FILTER leaves out>, so a suite pays one
# process start, not one per test; GoogleTest's own output names each test
# that failed (./test.sh gathers those names after the run).
#   cmake -D EXECUTABLE=... -D WORKING_DIR=... -D FILTER=-A.*:B.* -D TIMEOUT=60
#         -D TEST_TIME_LIMIT=600 -D CTEST_FILE=... [-D DISPLAY=ON]
#         -P LanthornSuiteTests.cmake
# TIMEOUT bounds the listing; TEST_TIME_LIMIT is each test's limit in its
# program, from which each suite's CTest TIMEOUT is made
# (cmake/LanthornTesting.cmake says how).
# With DISPLAY=ON the listed tests need a display: each suite's test names
# its tests one by one (FILTER may take only some tests of a suite), carries
# the label `gui` and takes one X server from CTest's resources. A suite that
# also has tests without a display is named "<Suite>:gui" here.
# Names: a suite's own name ("FilesTest", "Harbour/PropertyTemplateChoiceRows");
# a typed suite's instance takes its type ("LockContention<tbx::SpinLock>"),
# never a number that changes as types are added. A suite whose tests are all
# DISABLED_ is listed as a disabled CTest test.
cmake_minimum_required(VERSION 3.25)

foreach(required EXECUTABLE WORKING_DIR CTEST_FILE TIMEOUT TEST_TIME_LIMIT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "LanthornSuiteTests.cmake: ${required} is not set")
  endif()
endforeach()

set(suite_filter_args)
if(DISPLAY)
  # The suites' whole listing, to tell the suites whose tests all need a
  # display from those the display tests share with others.
  execute_process(
    COMMAND "${EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIR}"
    TIMEOUT ${TIMEOUT}
    OUTPUT_VARIABLE all_listing
    RESULT_VARIABLE all_result)
  if(NOT all_result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${all_result})")
  endif()
  string(REPLACE ";" "<semicolon>" all_listing "${all_listing}")
  string(REPLACE "\n" ";" all_lines "${all_listing}")
  set(all_current "")
  foreach(line IN LISTS all_lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\.( +#.*)?$" "" all_current "${line}")
      set(all_count_${all_current} 0)
    else()
      math(EXPR all_count_${all_current} "${all_count_${all_current}} + 1")
    endif()
  endforeach()
endif()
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
    set(suite_tests_${current} "")
    set(suite_count_${current} 0)
  else()
    string(STRIP "${line}" test)
    string(REGEX REPLACE " +#.*$" "" test "${test}")
    list(APPEND suite_tests_${current} "${current}.${test}")
    math(EXPR suite_count_${current} "${suite_count_${current}} + 1")
    if(NOT current MATCHES "^DISABLED_" AND NOT test MATCHES "^DISABLED_")
      set(suite_enabled_${current} TRUE)
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${suite_name_${suite}}")
  math(EXPR suite_timeout "${TEST_TIME_LIMIT} + 60 + ${suite_count_${suite}} * ${TEST_TIME_LIMIT} / 5")
  if(DISPLAY)
    if(NOT suite_count_${suite} EQUAL all_count_${suite})
      set(name "${name}:gui")
    endif()
    string(REPLACE ";" ":" display_filter "${suite_tests_${suite}}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${display_filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " TIMEOUT ${suite_timeout} LABELS gui RESOURCE_GROUPS display:1 ENVIRONMENT LSAN_OPTIONS=detect_leaks=0"
      " ENVIRONMENT_MODIFICATION LANTHORN_TEST_NEEDS_DISPLAY=set:1)\n")
  else()
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${excluded}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " TIMEOUT ${suite_timeout})\n")
  endif()
  if(NOT suite_enabled_${suite})
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
