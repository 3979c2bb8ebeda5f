# Run as a script (cmake -P) by the "cmake_helpers" test: configures small
# projects that use cmake/VexaTargets.cmake and checks that each mistake
# stops the configuration with its message, while a sound project
# configures. A helper that skipped a target silently would drop a library
# or a whole test executable from the build without anyone noticing.
#
# Inputs: VEXA_SOURCE_DIR, VEXA_WORK_DIR (a folder the script may fill).

cmake_minimum_required(VERSION 3.25)

foreach(v VEXA_SOURCE_DIR VEXA_WORK_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "VexaHelperChecks.cmake: ${v} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${VEXA_WORK_DIR})
file(MAKE_DIRECTORY ${VEXA_WORK_DIR})
set(faults "")

# Configures a project whose CMakeLists.txt ends in `body`, with the files
# lib/a.cpp, lib/a.res, empty/ and nolists/x.txt beside it. `expect` is the
# text the configuration must fail with, or "" for success.
function(_case name body expect)
  set(dir ${VEXA_WORK_DIR}/${name})
  # The mistakes stop the configuration before any compiler is needed.
  if(expect STREQUAL "")
    set(languages CXX)
  else()
    set(languages NONE)
  endif()
  file(WRITE ${dir}/src/lib/a.cpp "int a() { return 1; }\n")
  file(WRITE ${dir}/src/lib/a.res "text\n")
  file(WRITE ${dir}/src/tests/t.cpp "int t() { return 1; }\n")
  file(MAKE_DIRECTORY ${dir}/src/empty)
  file(WRITE ${dir}/src/nolists/x.txt "no CMakeLists.txt here\n")
  file(WRITE ${dir}/src/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(probe LANGUAGES ${languages})\n"
    "set(VEXA_TESTS ON)\n"
    "include(${VEXA_SOURCE_DIR}/cmake/VexaTargets.cmake)\n"
    "${body}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${dir}/src -B ${dir}/build -G Ninja
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      set(faults "${faults}\n  ${name}: a sound project failed to configure: ${said}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(faults "${faults}\n  ${name}: configured although it must stop (\"${expect}\")" PARENT_SCOPE)
  else()
    string(FIND "${said}" "${expect}" at)
    if(at EQUAL -1)
      set(faults "${faults}\n  ${name}: stopped without \"${expect}\": ${said}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

_case(sound "vexa_add_library(a DIRS lib)\nvexa_add_resources(a lib/a.res)" "")
# The unity batch names its source from the top folder, never by the
# checkout's own path, so that another checkout compiles the same text.
set(_batch ${VEXA_WORK_DIR}/sound/build/a_unity/batch_0.cpp)
if(NOT EXISTS ${_batch})
  set(faults "${faults}\n  sound: no unity batch ${_batch}")
else()
  file(READ ${_batch} _text)
  string(FIND "${_text}" "#include \"lib/a.cpp\"" _at)
  string(FIND "${_text}" "${VEXA_WORK_DIR}" _abs)
  if(_at EQUAL -1 OR NOT _abs EQUAL -1)
    set(faults "${faults}\n  sound: the unity batch does not name lib/a.cpp from the top folder: ${_text}")
  endif()
endif()
_case(library_without_sources "vexa_add_library(a DIRS empty)" "vexa_add_library(a): no sources")
_case(library_folder_missing "vexa_add_library(a DIRS nowhere)" "source folder nowhere does not exist")
_case(library_of_missing_library "vexa_add_library(a DIRS lib LIBS nosuch)"
      "vexa_add_library(a): nosuch is not a target")
_case(test_of_missing_library "vexa_add_test(a_tests DIRS tests LIBS nosuch)"
      "vexa_add_test(a_tests): nosuch is not a target")
_case(test_without_sources "vexa_add_test(a_tests DIRS empty)" "vexa_add_test(a_tests): no sources")
_case(resources_of_missing_target "vexa_add_resources(nosuch lib/a.res)"
      "vexa_add_resources(nosuch): nosuch is not a target")
_case(folder_without_lists "vexa_add_subdirectories(nolists)" "nolists/ exists but has no CMakeLists.txt")
_case(unknown_argument "vexa_add_library(a FOLDERS lib)" "had unparsed arguments")

file(REMOVE_RECURSE ${VEXA_WORK_DIR})
if(faults)
  message(FATAL_ERROR "The CMake helpers let mistakes pass:${faults}")
endif()
message(STATUS "cmake_helpers: every mistake stopped the configuration")
