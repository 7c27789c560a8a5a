# Registers a GoogleTest executable with CTest. Test suites whose name ends in
# "Gui" need a display and carry the label `gui`; ./test.sh runs every test
# against its own Xvfb server.
# CTest names are the GoogleTest names as they are: parameterised cases keep
# the readable names their suites give them, never a dump of the parameter's
# bytes, which changes with every build (ctest -R and --rerun-failed need
# stable names).
# DISPLAY_TESTS names further suites ("Suite.*") or tests that need a display
# although their names do not say so; they are labelled `gui` as well.
function(lanthorn_discover_tests target)
  cmake_parse_arguments(ARG "" "" "DISPLAY_TESTS" ${ARGN})
  set(display_filter "*Gui.*")
  foreach(pattern IN LISTS ARG_DISPLAY_TESTS)
    string(APPEND display_filter ":${pattern}")
  endforeach()
  gtest_discover_tests(${target}
    NO_PRETTY_VALUES
    TEST_FILTER "-${display_filter}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${target}
    NO_PRETTY_VALUES
    TEST_FILTER "${display_filter}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    # Mesa's drivers leak a little and are unloaded before the leak check,
    # so their reports carry no names a suppression could match. Tests on the
    # one X display take turns: a test that looks for its window by title
    # must not find the window of another test's editor.
    PROPERTIES LABELS gui RESOURCE_LOCK display ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
endfunction()

# Test files compiled in batches ("unity build"): the files of a batch share
# one parse of GoogleTest and the headers under test, and one copy of each
# function those headers instantiate, which is most of a test file's compile
# time. Every *_test.cpp a target's glob finds joins a batch as it is; which
# files share a batch shifts whenever a file is added, so a test file
#  - gives its file-local names (anonymous namespace, static, `using X =`)
#    names that no other test file of the same target uses at file scope,
#  - leaves no macro defined at its end (#undef what it #defines),
#  - names shared test helpers in full (`orvane::test::LogCapture`) inside a
#    nested namespace: there `test::` alone finds the nested namespace's own
#    `test` once another file of the batch has declared one.
# Files that cannot join compile on their own, found here without a list:
#  - files that include X11's headers, directly or through a header beside
#    them: X11's macros and types (Status, None, Bool, Time, ...) would
#    rewrite or hide the names of the files after them in the batch;
#  - files with a `using namespace` at namespace scope (a line that starts
#    with it; inside an anonymous namespace too): it would stay in force in
#    the files after them, where it makes their names ambiguous. Inside a
#    function it stays there, and the file joins.
# -DLANTHORN_TEST_UNITY=OFF compiles each test file on its own (quicker while
# editing one test file again and again).
option(LANTHORN_TEST_UNITY "Compile the test files of a target in batches" ON)
# Processor time of 32 editor test files against one file a unit: batches
# of 4 take 0.72 of it, 8 take 0.70, 16 take 0.55 (tbx_tests: 8 files 0.51,
# 16 files 0.45). A target's batches still outnumber two cores.
set(LANTHORN_TEST_UNITY_BATCH 16 CACHE STRING "Test files per batch of a unity build")

# Sets `out` to true when `file`, or a header it includes with quotes from its
# own folder (followed to any depth), includes X11's or GLX's headers.
function(_lanthorn_includes_x11 file out)
  set(pending "${file}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT EXISTS "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    file(STRINGS "${current}" x11 REGEX "^[ \t]*#[ \t]*include[ \t]*<(X11/|GL/glx)")
    if(x11)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${current}" DIRECTORY)
    file(STRINGS "${current}" local REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS local)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      list(APPEND pending "${folder}/${header}")
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(lanthorn_test_unity target)
  if(NOT LANTHORN_TEST_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LANTHORN_TEST_UNITY_BATCH})
  # Inside a batch every test file is an included file, and GCC takes a
  # fixture in its anonymous namespace for a header's type that the test
  # class (outside it) derives from; in a source file that is what we want.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    _lanthorn_includes_x11("${source}" x11)
    file(STRINGS "${source}" using_namespace REGEX "^using[ \t]+namespace[ \t]")
    if(x11 OR using_namespace)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# GoogleTest, GoogleMock and the standard headers the tests use most,
# precompiled once per test target: a test file then spends its time on its
# own code. Further system headers (wxWidgets for the editor's tests) come as
# arguments. Test code is compiled without optimisation (tests/CMakeLists.txt),
# so GCC's optimiser warnings, which misfire inside libstdc++ when its headers
# come from a precompiled header, do not run.
function(lanthorn_test_pch target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <set> <sstream> <string> <thread> <vector> <gmock/gmock.h> <gtest/gtest.h> ${ARGN})
endfunction()
