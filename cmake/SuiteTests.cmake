# Each test program's cases are registered with CTest one suite at a time: a suite's cases run
# in one process, as Google Test runs them, so the thousands of small cases do not each pay a
# process's start (the loader, the sanitizer's set-up, the graphics driver held loaded) and a
# suite's cases share what its process has made once. The suites are listed from the program
# when CTest runs, after every build of it, as gtest_discover_tests does in its PRE_TEST mode.
#   qv_suite_tests(TARGET WORKING_DIRECTORY DIR)
set(QV_SUITE_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/suite_discovery.cmake)

function(qv_suite_tests target)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY" "" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${QV_SUITE_DISCOVERY}\")\n"
    "    set(QV_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(QV_TEST_WORKING_DIR [==[${arg_WORKING_DIRECTORY}]==])\n"
    "    set(QV_TESTS_FILE [==[${tests_file}]==])\n"
    "    include([==[${QV_SUITE_DISCOVERY}]==])\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
