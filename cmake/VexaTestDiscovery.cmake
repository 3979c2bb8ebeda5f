# Run as a script (cmake -P) after a test executable is built: lists its
# tests (--gtest_list_tests) and writes the ctest entries for them, one per
# test suite, per test or per executable (VEXA_TEST_EACH). Each entry runs
# the executable with a filter; the executable's own main gives each test
# its folders (testing/main/test_main.cpp), so no wrapper is needed.
#
# Inputs: VEXA_TEST_TARGET, VEXA_TEST_EXECUTABLE, VEXA_TEST_WORKING_DIR,
# VEXA_TEST_ENTRIES (the file written), VEXA_TEST_EACH, VEXA_TEST_TIMEOUT.

cmake_minimum_required(VERSION 3.25)

foreach(v VEXA_TEST_TARGET VEXA_TEST_EXECUTABLE VEXA_TEST_ENTRIES VEXA_TEST_EACH)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "VexaTestDiscovery.cmake: ${v} not given")
  endif()
endforeach()

# Listing starts no test, but the sanitizers run all the same.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND ${VEXA_TEST_EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${VEXA_TEST_WORKING_DIR}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  TIMEOUT 120)
if(NOT rc EQUAL 0)
  file(REMOVE ${VEXA_TEST_ENTRIES})
  message(FATAL_ERROR "${VEXA_TEST_TARGET}: listing its tests failed (${rc}):\n${listing}\n${errors}")
endif()

# The listing: "Suite." lines, each followed by its "  Test" lines; typed
# and value-parameterised ones carry a "  # ..." comment.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(tests "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" name)
  if(name STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[^ ].*\\.$")
    set(suite "${name}")
    list(APPEND suites "${suite}")
  elseif(suite)
    list(APPEND tests "${suite}${name}")
  endif()
endforeach()

set(out "# Written by cmake/VexaTestDiscovery.cmake from the listing of ${VEXA_TEST_TARGET}.\n")
macro(_entry name filter)
  string(APPEND out
    "add_test([=[${name}]=] [==[${VEXA_TEST_EXECUTABLE}]==] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${VEXA_TEST_TIMEOUT}"
    " WORKING_DIRECTORY [==[${VEXA_TEST_WORKING_DIR}]==] LABELS ${VEXA_TEST_TARGET})\n")
endmacro()
if(VEXA_TEST_EACH STREQUAL "executable")
  _entry("${VEXA_TEST_TARGET}" "*")
elseif(VEXA_TEST_EACH STREQUAL "test")
  foreach(t IN LISTS tests)
    _entry("${VEXA_TEST_TARGET}.${t}" "${t}")
  endforeach()
elseif(VEXA_TEST_EACH STREQUAL "suite")
  foreach(s IN LISTS suites)
    string(REGEX REPLACE "\\.$" "" bare "${s}")
    _entry("${VEXA_TEST_TARGET}.${bare}" "${s}*")
  endforeach()
else()
  message(FATAL_ERROR "VEXA_TEST_EACH is ${VEXA_TEST_EACH}: suite, test or executable")
endif()
if(NOT suites)
  message(FATAL_ERROR "${VEXA_TEST_TARGET}: no tests listed")
endif()
file(WRITE ${VEXA_TEST_ENTRIES} "${out}")
