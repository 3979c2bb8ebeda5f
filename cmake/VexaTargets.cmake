# One function per kind of target, so that every target is declared the same
# way: output folder, run path, warnings, visibility, export macro,
# sanitizers, sources, tests. Each stops on an argument it does not know, on
# a library that is not a target and on a target without sources.
#
# Sources are the *.cpp files of the folders given with DIRS (not
# recursive), of the folders given with TREES and their sub-folders (except
# tests/ folders and sub-folders with a CMakeLists.txt of their own), plus
# any given with SOURCES. A folder named that does not exist stops the
# configuration, as does a target left without sources.

include(GenerateExportHeader)

set(VEXA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(VEXA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VEXA_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VEXA_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# How ctest runs each test executable: one entry per executable (the
# default: each starts once and runs all its tests, as a developer runs it;
# see SHARDS of vexa_add_test), per test suite or per test. Every test
# passes in each way.
set(VEXA_TEST_EACH executable CACHE STRING "ctest entries per test executable: executable, suite or test")
set_property(CACHE VEXA_TEST_EACH PROPERTY STRINGS executable suite test)
option(VEXA_WERROR "Treat the warnings as errors (the CI build)" OFF)
# Unity builds compile a target's sources in batches, one translation unit
# per batch, so the shared headers are parsed once per batch instead of once
# per file: a cold build takes about half the time. Names local to a source
# file (anonymous namespaces, static functions, macros) must therefore be
# unique within its target; a file that cannot meet this is left out of its
# batch with set_source_files_properties(<file> PROPERTIES
# SKIP_UNITY_BUILD_INCLUSION ON). Turn it off for single-file rebuilds.
#
# The batches are written here rather than by CMake's UNITY_BUILD, whose
# batch files include their sources by absolute path: ours include them by
# their path from the checkout's top folder (which every target has on its
# include path), so that a checkout at another path compiles the same text
# and a compiler cache shared between checkouts hits (see the launcher in
# the top-level CMakeLists.txt). A batch holds the sources in the order the
# target lists them; sources with compile definitions, options or include
# folders of their own, generated sources and those outside the checkout
# are compiled on their own.
option(VEXA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(VEXA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
if(VEXA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A batched source counts as included, so GCC would warn on every class
  # with a member of a file-local type, which is sound within one file.
  add_compile_options(-Wno-subobject-linkage)
endif()

add_compile_options(-Wall -Wextra)
if(VEXA_WERROR)
  add_compile_options(-Werror)
endif()
# UBSan's alignment and null checks guard every pointer access: together
# they are about 40 % of GCC's sanitizer compile time, a quarter of that with
# clang. scripts/test keeps them in one of its two builds: by default in the
# test build (the short fuzz build leaves them out, its inputs replayed by
# the test build anyway); with VEXA_UBSAN_POINTER_CHECKS=OFF, as CI runs it,
# in the short fuzz build, whose targets run every corpus input under them.
option(VEXA_UBSAN_POINTER_CHECKS "UBSan's alignment and null checks (with VEXA_SANITIZE)" ON)
if(VEXA_SANITIZE)
  # vptr checks compare type names across libraries opened with RTLD_LOCAL
  # and report classes of the same name in two modules; leave them out.
  # GCC's undefined leaves out the casts of doubles beyond the range of their
  # integer type (clang's takes them in): named, both compilers report them.
  set(_vexa_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr
                -fno-omit-frame-pointer)
  if(NOT VEXA_UBSAN_POINTER_CHECKS)
    list(APPEND _vexa_san -fno-sanitize=alignment,null)
  endif()
  add_compile_options(${_vexa_san})
  add_link_options(${_vexa_san})
endif()
set(VEXA_CLANG_FUZZ OFF)
if(VEXA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Every library and module of a fuzz build carries libFuzzer's coverage
  # counters, so that the fuzzer is led by the code it tests, not only by
  # its harness; the fuzz programs link libFuzzer itself (vexa_add_fuzz).
  set(VEXA_CLANG_FUZZ ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VEXA_SANITIZE OR VEXA_CLANG_FUZZ))
  # clang links the sanitizer and fuzzer runtimes into programs only: a
  # shared library leaves their symbols to the program that loads it.
else()
  add_link_options(-Wl,--no-undefined)
endif()

function(_vexa_collect out)
  cmake_parse_arguments(C "" "" "DIRS;TREES;SOURCES" ${ARGN})
  set(srcs ${C_SOURCES})
  foreach(d ${C_DIRS} ${C_TREES})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${d})
      message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}: source folder ${d} does not exist")
    endif()
  endforeach()
  foreach(d ${C_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(d ${C_TREES})
    set(dir ${CMAKE_SOURCE_DIR}/${d})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
    # Sub-folders that are not this target's: tests, and folders that
    # build a target of their own.
    file(GLOB_RECURSE own_lists RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
    foreach(f ${found})
      set(skip OFF)
      if(f MATCHES "(^|/)tests/")
        set(skip ON)
      endif()
      foreach(l ${own_lists})
        get_filename_component(sub ${l} DIRECTORY)
        string(FIND "${f}" "${sub}/" at)
        if(at EQUAL 0)
          set(skip ON)
        endif()
      endforeach()
      if(NOT skip)
        list(APPEND srcs ${dir}/${f})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES srcs)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Every library named must be a target already (lower layers are added
# first), so that a misspelt or missing library stops the configuration
# instead of dropping what needs it.
function(_vexa_check_libs kind target)
  foreach(lib ${ARGN})
    if(lib MATCHES "^-" OR IS_ABSOLUTE "${lib}" OR lib STREQUAL "${CMAKE_DL_LIBS}"
       OR lib MATCHES "^\\$<")
      continue()
    endif()
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "${kind}(${target}): ${lib} is not a target (not built yet, misspelt, "
                          "or its folder comes later in the top-level list)")
    endif()
  endforeach()
endfunction()

function(_vexa_parse kind target options singles multis)
  cmake_parse_arguments(A "${options}" "${singles}" "${multis}" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${kind}(${target}) had unparsed arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  foreach(v ${options} ${singles} ${multis})
    set(A_${v} ${A_${v}} PARENT_SCOPE)
  endforeach()
endfunction()

function(_vexa_sources kind target out)
  _vexa_collect(srcs ${ARGN})
  if(NOT srcs)
    message(FATAL_ERROR "${kind}(${target}): no sources in ${ARGN}")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(_vexa_common target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${VEXA_GENERATED_DIR})
  set_target_properties(${target} PROPERTIES VEXA_UNITY ${VEXA_UNITY_BUILD})
  # Batched at the end of the folder's CMakeLists.txt, when the target has
  # all its sources (resources come later) and its last settings.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _vexa_unity [[${target}]])")
endfunction()

# The unity batches of one target (see VEXA_UNITY_BUILD): batch files in
# <folder>/<target>_unity/ take the place of the sources they include. Test
# code (VEXA_UNITY_ID set) gets a name of its own for each source within a
# batch, and file_local when it is compiled on its own.
function(_vexa_unity target)
  get_target_property(unity ${target} VEXA_UNITY)
  get_target_property(unique ${target} VEXA_UNITY_ID)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(batched "")
  set(includes "")
  set(alone "")
  if(unity)
    foreach(src ${sources})
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${base})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
      set(own "")
      foreach(p SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS
                COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(v ${src} ${p})
        if(v)
          set(own ON)
        endif()
      endforeach()
      if(src MATCHES "\\.(cpp|cc|cxx)$" AND NOT own AND NOT rel MATCHES "^\\.\\./"
         AND NOT IS_ABSOLUTE "${rel}")
        list(APPEND batched ${src})
        list(APPEND includes ${rel})
      elseif(src MATCHES "\\.(cpp|cc|cxx)$")
        list(APPEND alone ${src})
      endif()
    endforeach()
  endif()
  if(unique)
    if(batched)
      # The sources compiled on their own; the batch files define the name
      # themselves.
      if(alone)
        set_property(SOURCE ${alone} APPEND PROPERTY COMPILE_DEFINITIONS ${unique}=file_local)
      endif()
    else()
      target_compile_definitions(${target} PRIVATE ${unique}=file_local)
    endif()
  endif()
  if(NOT batched)
    return()
  endif()
  list(REMOVE_ITEM sources ${batched})
  list(LENGTH includes count)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batch_files "")
  set(batch 0)
  set(i 0)
  set(text "")
  foreach(rel ${includes})
    if(unique)
      string(APPEND text "#define ${unique} unity_${batch}_${i}\n#include \"${rel}\"\n#undef ${unique}\n")
    else()
      string(APPEND text "#include \"${rel}\"\n")
    endif()
    math(EXPR i "${i} + 1")
    math(EXPR in_batch "${i} % ${VEXA_UNITY_BATCH}")
    if(in_batch EQUAL 0 OR i EQUAL count)
      set(file ${dir}/batch_${batch}.cpp)
      # Written only when it changes, so that a new configuration does not
      # recompile every batch.
      file(CONFIGURE OUTPUT ${file} CONTENT "// The unity batch ${batch} of ${target}.\n${text}" @ONLY)
      list(APPEND batch_files ${file})
      math(EXPR batch "${batch} + 1")
      set(text "")
    endif()
  endforeach()
  list(APPEND sources ${batch_files})
  set_target_properties(${target} PROPERTIES SOURCES "${sources}")
endfunction()

# The export macro of a shared library or loadable: <TARGET>_EXPORT in the
# generated header <folder>/<target>_export.h (included as such), which
# gives a class or function default visibility.
function(_vexa_export_header target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  generate_export_header(${target}
    EXPORT_FILE_NAME ${VEXA_GENERATED_DIR}/${folder}/${target}_export.h)
endfunction()

# vexa_add_library(<target> DIRS ... [TREES ...] [SOURCES ...] [LIBS ...]
#                  [PRIVATE_LIBS ...])
# A shared library named lib<target>.so with default visibility: every
# class exports all its members. Its export macro <TARGET>_EXPORT
# (<folder>/<target>_export.h) marks what modules must share with it.
function(vexa_add_library target)
  _vexa_parse(vexa_add_library ${target} "" "" "DIRS;TREES;SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  _vexa_check_libs(vexa_add_library ${target} ${A_LIBS} ${A_PRIVATE_LIBS})
  _vexa_sources(vexa_add_library ${target} srcs DIRS ${A_DIRS} TREES ${A_TREES} SOURCES ${A_SOURCES})
  add_library(${target} SHARED ${srcs})
  _vexa_common(${target})
  _vexa_export_header(${target})
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vexa_add_static_library(<target> DIRS ... [SOURCES ...] [LIBS ...]
#                         [PRIVATE_LIBS ...])
# A static library of position-independent code, linked into programs and
# their tests (the main program's classes without its main function).
function(vexa_add_static_library target)
  _vexa_parse(vexa_add_static_library ${target} "" "" "DIRS;TREES;SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  _vexa_check_libs(vexa_add_static_library ${target} ${A_LIBS} ${A_PRIVATE_LIBS})
  _vexa_sources(vexa_add_static_library ${target} srcs DIRS ${A_DIRS} TREES ${A_TREES} SOURCES ${A_SOURCES})
  add_library(${target} STATIC ${srcs})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  _vexa_common(${target})
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vexa_add_module / vexa_add_plugin(<target> ...): shared library named
# <target>.so without the lib prefix, hidden visibility; only what its
# export macro marks is exported (the factory: see
# framework/extension/x_app_ext_factory.h).
#
# With ENTRY <file> (a module's), the sources other than that one are
# compiled once into the object library <target>_objects, which the module
# and the module's tests link (the test executable gets the classes that
# the module itself does not export).
function(_vexa_add_loadable kind target)
  _vexa_parse(${kind} ${target} "" "ENTRY" "DIRS;TREES;SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  _vexa_check_libs(${kind} ${target} ${A_LIBS} ${A_PRIVATE_LIBS})
  _vexa_sources(${kind} ${target} srcs DIRS ${A_DIRS} TREES ${A_TREES} SOURCES ${A_SOURCES})
  set(hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_ENTRY)
    get_filename_component(entry ${A_ENTRY} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT entry IN_LIST srcs)
      message(FATAL_ERROR "${kind}(${target}): ENTRY ${A_ENTRY} is not one of its sources")
    endif()
    list(REMOVE_ITEM srcs ${entry})
    if(NOT srcs)
      message(FATAL_ERROR "${kind}(${target}): no sources besides ENTRY ${A_ENTRY}")
    endif()
    add_library(${target}_objects OBJECT ${srcs})
    _vexa_common(${target}_objects)
    set_target_properties(${target}_objects PROPERTIES ${hidden})
    # The export macro as in the module itself.
    target_compile_definitions(${target}_objects PRIVATE ${target}_EXPORTS)
    target_link_libraries(${target}_objects PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
    set(srcs ${entry})
  endif()
  add_library(${target} SHARED ${srcs})
  _vexa_common(${target})
  _vexa_export_header(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" ${hidden})
  if(A_ENTRY)
    target_link_libraries(${target} PRIVATE ${target}_objects)
  endif()
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# An evaluation module, loaded by name at run time (exports XCreateAppExt).
# vexa_add_module(<target> DIRS ... [ENTRY <file>] LIBS ...)
function(vexa_add_module target)
  _vexa_add_loadable(vexa_add_module ${target} ${ARGN})
endfunction()

# An image-file plug-in, loaded by the image library by file-name extension.
function(vexa_add_plugin target)
  _vexa_add_loadable(vexa_add_plugin ${target} ${ARGN})
endfunction()

# vexa_add_program(<target> DIRS ... LIBS ...)
function(vexa_add_program target)
  _vexa_parse(vexa_add_program ${target} "" "" "DIRS;TREES;SOURCES;LIBS" ${ARGN})
  _vexa_check_libs(vexa_add_program ${target} ${A_LIBS})
  _vexa_sources(vexa_add_program ${target} srcs DIRS ${A_DIRS} TREES ${A_TREES} SOURCES ${A_SOURCES})
  add_executable(${target} ${srcs})
  _vexa_common(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# What test code is compiled with: no optimisation (test code is compiled
# much more often than it runs), line tables for the sanitizers' reports,
# and the shared precompiled header. That header is compiled once, for the
# first test target (vexa_testing), and every other test target reuses it;
# a target that adds headers of its own to it (PRECOMPILE) compiles its
# own. A precompiled header serves only compiles with the same flags, so
# all test code is position-independent as the test libraries must be
# (-fPIC, also in the executables). Fixtures find the source folder
# through VexaTest::SourceDir (testing/source_dir.h).
#
# VEXA_UNITY_ID names a namespace of its own for each test source: a file
# whose local names would meet those of the files batched with it keeps
# them, and its tests, in "namespace { namespace VEXA_UNITY_ID {". Compiled
# one by one, every file has the same.
set(_VEXA_TEST_PCH_TARGET vexa_testing)
function(_vexa_test_code target)
  target_compile_options(${target} PRIVATE -O0 -fPIC)
  set_target_properties(${target} PROPERTIES VEXA_UNITY_ID VEXA_UNITY_ID)
  # Named from the top folder, as the unity batches name their sources.
  if(ARGN OR target STREQUAL _VEXA_TEST_PCH_TARGET)
    target_precompile_headers(${target} PRIVATE [["testing/test_pch.h"]] ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${_VEXA_TEST_PCH_TARGET})
  endif()
endfunction()

# vexa_add_test_library(<target> DIRS ... [SOURCES ...] [LIBS ...]
#                       [SUPPORTS <library>...])
# Test helpers for the tests of later layers (testing/,
# <layer>/tests/support/), built only with VEXA_TESTS, as an object library:
# a test executable that links it gets all of it, static hooks included.
# SUPPORTS names the libraries whose tests get it without asking: every test
# executable that links one of them, directly or through another library,
# links this one too, so that its test-end hooks
# (testing/test_environment.h) run.
function(vexa_add_test_library target)
  _vexa_parse(vexa_add_test_library ${target} "" "" "DIRS;SOURCES;LIBS;SUPPORTS" ${ARGN})
  if(NOT VEXA_TESTS)
    return()
  endif()
  _vexa_check_libs(vexa_add_test_library ${target} ${A_LIBS} ${A_SUPPORTS})
  _vexa_sources(vexa_add_test_library ${target} srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  add_library(${target} OBJECT ${srcs})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON VEXA_TEST_LIBRARY ON)
  _vexa_common(${target})
  _vexa_test_code(${target})
  target_link_libraries(${target} PUBLIC ${A_LIBS} GTest::gtest GTest::gmock)
  foreach(lib ${A_SUPPORTS})
    set_property(TARGET ${lib} APPEND PROPERTY VEXA_TEST_SUPPORT ${target})
  endforeach()
endfunction()

# The libraries a target links, directly and through the libraries it links.
function(_vexa_link_closure out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${lib} LINK_LIBRARIES)
      if(direct)
        list(APPEND todo ${direct})
      endif()
    endif()
    get_target_property(iface ${lib} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND todo ${iface})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(_VEXA_TEST_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/VexaTestDiscovery.cmake)

# vexa_add_test(<target> DIRS ... [SOURCES ...] LIBS ... [DEPENDS ...]
#               [PRECOMPILE <header>...] [NO_UNITY] [SHARDS <n>])
# One GoogleTest executable of a library's tests. It links the shared test
# main (testing/test_main.cpp: fresh HOME, XDG and temporary folders for
# every test, the environment put back after it), the test-support library
# testing/ and the test support of every library it links (see
# vexa_add_test_library). ctest gets one entry for the executable
# (<target>, or <n> GoogleTest shards <target>.shard<i>of<n> with SHARDS,
# for executables that run long; VEXA_TEST_EACH changes that) once the
# executable is built. DEPENDS names modules or programs the tests load or
# start; PRECOMPILE adds headers to the precompiled header (Qt's, in the SV
# layer's own tests). NO_UNITY compiles the sources one by one, for test
# folders whose files still share file-local names (VEXA_UNITY_ID keeps
# them apart).
function(vexa_add_test target)
  _vexa_parse(vexa_add_test ${target} "NO_UNITY" "SHARDS" "DIRS;SOURCES;LIBS;DEPENDS;PRECOMPILE" ${ARGN})
  if(NOT VEXA_TESTS)
    # Remembered, so that the test's resources are left out with it.
    set_property(GLOBAL APPEND PROPERTY VEXA_TESTS_LEFT_OUT ${target})
    return()
  endif()
  _vexa_check_libs(vexa_add_test ${target} ${A_LIBS})
  _vexa_sources(vexa_add_test ${target} srcs DIRS ${A_DIRS} SOURCES ${A_SOURCES})
  add_executable(${target} ${srcs})
  _vexa_common(${target})
  _vexa_test_code(${target} ${A_PRECOMPILE})
  if(A_NO_UNITY)
    set_target_properties(${target} PROPERTIES VEXA_UNITY OFF)
  endif()
  # The test support of every library linked, and every test library those
  # link (object libraries give their objects only to who links them).
  _vexa_link_closure(closure ${A_LIBS})
  set(support "")
  foreach(lib ${closure})
    get_target_property(s ${lib} VEXA_TEST_SUPPORT)
    if(s)
      list(APPEND support ${s})
    endif()
  endforeach()
  _vexa_link_closure(closure ${A_LIBS} ${support})
  foreach(lib ${closure})
    get_target_property(is_test_lib ${lib} VEXA_TEST_LIBRARY)
    if(is_test_lib)
      list(APPEND support ${lib})
    endif()
  endforeach()
  set(libs ${A_LIBS} ${support} vexa_test_main vexa_testing)
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock)
  if(A_DEPENDS)
    _vexa_check_libs(vexa_add_test ${target} ${A_DEPENDS})
    add_dependencies(${target} ${A_DEPENDS})
  endif()
  _vexa_register_tests(${target} "${A_SHARDS}")
endfunction()

# Lists the executable's tests after each build and writes the ctest
# entries (cmake/VexaTestDiscovery.cmake); ctest reads them from the
# folder's test include files.
function(_vexa_register_tests target shards)
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${target}_entries.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -D VEXA_TEST_TARGET=${target}
            -D VEXA_TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D VEXA_TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D VEXA_TEST_ENTRIES=${entries}
            -D VEXA_TEST_EACH=${VEXA_TEST_EACH}
            -D VEXA_TEST_TIMEOUT=300
            -D VEXA_TEST_TIMEOUT_WHOLE=1500
            -D VEXA_TEST_SHARDS=${shards}
            -P ${_VEXA_TEST_DISCOVERY}
    BYPRODUCTS ${entries}
    COMMENT "Listing the tests of ${target}"
    VERBATIM)
  file(WRITE ${include}
    "if(EXISTS \"${entries}\")\n"
    "  include(\"${entries}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# vexa_add_fuzz(<name> LIBS ...): the fuzz target fuzz/<name>.cpp, which
# defines LLVMFuzzerTestOneInput. With clang and VEXA_FUZZ it becomes a
# libFuzzer program (built by the target vexa_fuzz, run by scripts/fuzz);
# in every test build it also becomes <name>_replay, a ctest test that feeds
# the seeds of fuzz/corpus/<name>/ and damaged copies of them, and the
# inputs fuzzing found (fuzz/corpus/<name>/found/), through the same entry
# point. DEPENDS names plug-ins or modules the target loads at run time.
function(vexa_add_fuzz name)
  _vexa_parse(vexa_add_fuzz ${name} "" "" "LIBS;DEPENDS" ${ARGN})
  _vexa_check_libs(vexa_add_fuzz ${name} ${A_LIBS} ${A_DEPENDS})
  set(src ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "vexa_add_fuzz(${name}): no source ${src}")
  endif()
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    message(FATAL_ERROR "vexa_add_fuzz(${name}): no seed folder fuzz/corpus/${name}")
  endif()
  if(VEXA_CLANG_FUZZ)
    add_executable(${name} ${src})
    _vexa_common(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    if(A_DEPENDS)
      add_dependencies(${name} ${A_DEPENDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY VEXA_FUZZ_TARGETS ${name})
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

# vexa_add_bench(<name> [PROGRAM] SOURCES ... LIBS ... [DEPENDS ...]): a
# Google Benchmark program bin/<name>, built only with VEXA_BENCH (the bench
# preset). It links bench/bench_main.cpp, which prints after the run how each
# kernel compares with the baseline of its group (see bench/bench_util.h).
# With PROGRAM it is a plain timing program with a main of its own.
function(vexa_add_bench name)
  _vexa_parse(vexa_add_bench ${name} "PROGRAM" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT VEXA_BENCH)
    return()
  endif()
  _vexa_check_libs(vexa_add_bench ${name} ${A_LIBS} ${A_DEPENDS})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "vexa_add_bench(${name}): no sources")
  endif()
  if(A_PROGRAM)
    add_executable(${name} ${A_SOURCES})
    _vexa_common(${name})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  else()
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/bench_main.cpp)
    _vexa_common(${name})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  endif()
  # The SV layer's test support (head-less toolkit, windows grabbed, input
  # sent), which benchmarks of windows use as tests do.
  if(TARGET svkit_test_support)
    target_link_libraries(${name} PRIVATE svkit_test_support)
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
endfunction()

# vexa_ship_config(<file>...): configuration files the build writes into its
# config/ folder that a fresh installation starts with; packaging/ installs
# them into the installation's config/ folder.
function(vexa_ship_config)
  foreach(file ${ARGN})
    if(NOT IS_ABSOLUTE "${file}")
      message(FATAL_ERROR "vexa_ship_config: ${file} is not a full path")
    endif()
    set_property(GLOBAL APPEND PROPERTY VEXA_SHIPPED_CONFIG ${file})
  endforeach()
endfunction()

# vexa_add_subdirectories(<folder>...): the layers in the order given. A
# folder that does not exist yet is left out; one that exists must have a
# CMakeLists.txt.
function(vexa_add_subdirectories)
  foreach(dir ${ARGN})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(NOT EXISTS ${path})
      continue()
    endif()
    if(NOT EXISTS ${path}/CMakeLists.txt)
      message(FATAL_ERROR "${dir}/ exists but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Resource files embedded into their libraries.
include(${CMAKE_CURRENT_LIST_DIR}/VexaResources.cmake)
