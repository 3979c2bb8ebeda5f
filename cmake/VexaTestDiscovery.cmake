# Run as a script (cmake -P) after a test executable is built: lists its
# tests (--gtest_list_tests) and writes the ctest entries for them: one per
# executable, which runs all its tests in one process (or, with
# VEXA_TEST_SHARDS n, one per GoogleTest shard of it), one per test suite or
# one per test (VEXA_TEST_EACH). Each entry runs the executable with a
# filter; the executable's own main gives each test its folders
# (testing/main/test_main.cpp), so no wrapper is needed.
#
# Inputs: VEXA_TEST_TARGET, VEXA_TEST_EXECUTABLE, VEXA_TEST_WORKING_DIR,
# VEXA_TEST_ENTRIES (the file written), VEXA_TEST_EACH, VEXA_TEST_TIMEOUT
# (of an entry per suite or test; an executable's whole run or shard gets
# VEXA_TEST_TIMEOUT_WHOLE), VEXA_TEST_SHARDS.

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
if(NOT DEFINED VEXA_TEST_TIMEOUT_WHOLE)
  set(VEXA_TEST_TIMEOUT_WHOLE ${VEXA_TEST_TIMEOUT})
endif()
if(NOT VEXA_TEST_SHARDS)
  set(VEXA_TEST_SHARDS 1)
endif()
macro(_entry name filter)
  string(APPEND out
    "add_test([=[${name}]=] [==[${VEXA_TEST_EXECUTABLE}]==] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${VEXA_TEST_TIMEOUT}"
    " WORKING_DIRECTORY [==[${VEXA_TEST_WORKING_DIR}]==] LABELS ${VEXA_TEST_TARGET})\n")
endmacro()
if(VEXA_TEST_EACH STREQUAL "executable")
  # A test executable starts once for all its tests: its start-up (loading
  # and relocating the libraries under the sanitizers) costs as much as
  # many of its tests. Shards split a long one between ctest's jobs.
  set(VEXA_TEST_TIMEOUT ${VEXA_TEST_TIMEOUT_WHOLE})
  if(VEXA_TEST_SHARDS GREATER 1)
    math(EXPR last "${VEXA_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      set(name "${VEXA_TEST_TARGET}.shard${n}of${VEXA_TEST_SHARDS}")
      _entry("${name}" "*")
      string(APPEND out
        "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT"
        " [=[GTEST_TOTAL_SHARDS=${VEXA_TEST_SHARDS};GTEST_SHARD_INDEX=${i}]=])\n")
    endforeach()
  else()
    _entry("${VEXA_TEST_TARGET}" "*")
  endif()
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
