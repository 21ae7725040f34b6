# Run by CTest before the tests (see SuiteTests.cmake): lists the suites of QV_TEST_PROGRAM
# and writes QV_TESTS_FILE, one CTest test per suite, named after it, running its cases in
# QV_TEST_WORKING_DIR. A suite whose every case skips is reported as skipped; one with some
# cases skipped passes, its output naming them.
execute_process(COMMAND "${QV_TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${QV_TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${QV_TEST_PROGRAM} could not list its tests (${status}):\n${listing}")
endif()

set(script "")
set(suite "")
set(count 0)
macro(qv_close_suite)
  if(NOT suite STREQUAL "" AND count GREATER 0)
    string(APPEND script
      "add_test([==[${suite}]==] [==[${QV_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${QV_TEST_WORKING_DIR}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ${count} tests?, listed below]==])\n")
  endif()
endmacro()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line ends with its dot; its cases follow, indented, a parameter's value after '#'.
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    qv_close_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  ([^ ]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()
qv_close_suite()
file(WRITE "${QV_TESTS_FILE}" "${script}")
