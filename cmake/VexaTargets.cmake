# One function per kind of target, so that every target is declared the same
# way: output folder, run path, warnings, visibility, sanitizers, sources.
#
# Sources are the *.cpp files of the folders given with DIRS (not recursive),
# plus any given with SOURCES.

set(VEXA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VEXA_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VEXA_BIN_DIR})
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_options(-Wall -Wextra)
if(VEXA_SANITIZE)
  # vptr checks compare type names across libraries opened with RTLD_LOCAL
  # and report classes of the same name in two modules; leave them out.
  set(_vexa_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
  add_compile_options(${_vexa_san})
  add_link_options(${_vexa_san})
endif()
add_link_options(-Wl,--no-undefined)

function(_vexa_collect out)
  cmake_parse_arguments(C "" "" "DIRS;SOURCES" ${ARGN})
  set(srcs ${C_SOURCES})
  foreach(d ${C_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(_vexa_common target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# vexa_add_library(<target> DIRS ... [SOURCES ...] [LIBS ...] [PRIVATE_LIBS ...])
# A shared library named lib<target>.so with default visibility: every
# exported class exports all its members.
function(vexa_add_library target)
  cmake_parse_arguments(A "" "" "DIRS;SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_library(${target}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  _vexa_collect(srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  if(NOT srcs)
    message(STATUS "${target}: no sources yet, not built")
    return()
  endif()
  add_library(${target} SHARED ${srcs})
  _vexa_common(${target})
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vexa_add_loadable(<target> ...): shared library named <target>.so without
# the lib prefix, hidden visibility; only VX_EXPORT symbols are exported.
function(_vexa_add_loadable kind target)
  cmake_parse_arguments(A "" "" "DIRS;SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${kind}(${target}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  _vexa_collect(srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  add_library(${target} SHARED ${srcs})
  _vexa_common(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# An evaluation module, loaded by name at run time (exports XCreateAppExt).
function(vexa_add_module target)
  _vexa_add_loadable(vexa_add_module ${target} ${ARGN})
endfunction()

# An image-file plug-in, loaded by the image library by file-name extension.
function(vexa_add_plugin target)
  _vexa_add_loadable(vexa_add_plugin ${target} ${ARGN})
endfunction()

# vexa_add_program(<target> DIRS ... LIBS ...)
function(vexa_add_program target)
  cmake_parse_arguments(A "" "" "DIRS;SOURCES;LIBS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_program(${target}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  _vexa_collect(srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  add_executable(${target} ${srcs})
  _vexa_common(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# vexa_add_test(<target> DIRS ... LIBS ... [DEPENDS ...])
# One GoogleTest executable; skipped while its folders hold no sources.
# Every test runs through cmake/run-test: its own temporary HOME and XDG
# folders, Qt's offscreen platform, sanitizer options.
function(vexa_add_test target)
  cmake_parse_arguments(A "" "" "DIRS;SOURCES;LIBS;DEPENDS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_test(${target}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT VEXA_TESTS)
    return()
  endif()
  _vexa_collect(srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  if(NOT srcs)
    return()
  endif()
  foreach(lib ${A_LIBS})
    if(NOT lib MATCHES "::" AND NOT TARGET ${lib})
      message(STATUS "${target}: library ${lib} not built yet, test left out")
      return()
    endif()
  endforeach()
  add_executable(${target} ${srcs})
  _vexa_common(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE VEXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(A_DEPENDS)
    add_dependencies(${target} ${A_DEPENDS})
  endif()
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/run-test)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# vexa_add_fuzz(<name> LIBS ...): the fuzz target fuzz/<name>.cpp, which
# defines LLVMFuzzerTestOneInput. With clang and VEXA_FUZZ it becomes a
# libFuzzer program; in every test build it also becomes <name>_replay, a
# ctest test that feeds the seeds of fuzz/corpus/<name>/ and damaged copies
# of them through the same entry point. DEPENDS names plug-ins or modules the
# target loads at run time.
function(vexa_add_fuzz name)
  cmake_parse_arguments(A "" "" "LIBS;DEPENDS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_fuzz(${name}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(src ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "vexa_add_fuzz(${name}): no source ${src}")
  endif()
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    message(FATAL_ERROR "vexa_add_fuzz(${name}): no seed folder fuzz/corpus/${name}")
  endif()
  if(VEXA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${src})
    _vexa_common(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    if(A_DEPENDS)
      add_dependencies(${name} ${A_DEPENDS})
    endif()
  endif()
  if(VEXA_TESTS)
    add_executable(${name}_replay ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    _vexa_common(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
    if(A_DEPENDS)
      add_dependencies(${name}_replay ${A_DEPENDS})
    endif()
    add_test(NAME fuzz_replay.${name}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test $<TARGET_FILE:${name}_replay>
              ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# vexa_add_bench(<name> SOURCES ... LIBS ... [DEPENDS ...]): a Google
# Benchmark program bin/<name>, built only with VEXA_BENCH (the bench
# preset). It links bench/bench_main.cpp, which prints after the run how each
# kernel compares with the baseline of its group (see bench/bench_util.h).
function(vexa_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_bench(${name}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT VEXA_BENCH)
    return()
  endif()
  if(NOT A_SOURCES)
    message(FATAL_ERROR "vexa_add_bench(${name}): no sources")
  endif()
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/bench_main.cpp)
  _vexa_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
endfunction()

# Resource files embedded into their libraries.
include(${CMAKE_CURRENT_LIST_DIR}/VexaResources.cmake)
