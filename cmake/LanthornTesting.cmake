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
