# The Windows build's tests, each program run whole under Wine (cmake/Windows.cmake sets
# Wine as the emulator): a start of Wine costs about a second, too much to pay once per
# test case. They share one Wine prefix and one virtual display, made afresh by the
# fixture wine_prefix and taken down by wine_prefix_stop.
add_test(NAME wine_prefix
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix start ${KAFRAN_WINE_STATE})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
add_test(NAME wine_prefix_stop
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix stop ${KAFRAN_WINE_STATE})
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# Registers a GoogleTest program built from the given sources and linked to the given
# libraries, run whole under Wine with the ARGS given; PROPERTIES go to its test.
function(kafran_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;PROPERTIES;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A console program: ctest reads its report from the standard output.
  set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  kafran_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
