# vexa_add_resources(<target> <file>... [NAME <name>])
# Embeds a library's resource text into the library: a generated source
# registers the bytes of the files, joined in the order given, under <name>
# (default: the target's name)
# while the library is loaded, where SV::ResMgr("<name>") finds them. The
# source is generated again whenever the resource file changes.
#
# Run as a script (cmake -P) with VEXA_RES_INPUT, VEXA_RES_OUTPUT and
# VEXA_RES_NAME set, this file writes that source.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VEXA_RES_INPUT)
  # Several files are joined with a line break between them; a record
  # never spans two files.
  string(REPLACE "|" ";" _inputs "${VEXA_RES_INPUT}")
  set(_hex "")
  foreach(_in IN LISTS _inputs)
    file(READ "${_in}" _part HEX)
    string(APPEND _hex "${_part}0a")
  endforeach()
  string(LENGTH "${_hex}" _len)
  math(EXPR _bytes "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _body "${_hex}")
  # Line breaks every 16 bytes keep the generated file readable by compilers
  # and people alike.
  string(REGEX REPLACE "(('[^']+',){16})" "\\1\n" _body "${_body}")
  file(WRITE "${VEXA_RES_OUTPUT}"
    "// Generated from ${VEXA_RES_INPUT}; do not edit.\n"
    "#include \"platform/sv/res_mgr.h\"\n\n"
    "namespace {\n"
    "const char kText[] = {\n${_body}0};\n"
    "const SV::ResourceRegistration kRegistration(\"${VEXA_RES_NAME}\", kText, ${_bytes});\n"
    "} // namespace\n")
  return()
endif()

set(_VEXA_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(vexa_add_resources target)
  cmake_parse_arguments(R "" "NAME" "" ${ARGN})
  if(NOT R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vexa_add_resources(${target}) needs at least one resource file")
  endif()
  get_property(_left_out GLOBAL PROPERTY VEXA_TESTS_LEFT_OUT)
  if(${target} IN_LIST _left_out)
    return() # a test executable of a build without tests
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vexa_add_resources(${target}): ${target} is not a target")
  endif()
  if(NOT R_NAME)
    set(R_NAME ${target})
  endif()
  set(inputs "")
  foreach(file IN LISTS R_UNPARSED_ARGUMENTS)
    get_filename_component(input ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND inputs ${input})
  endforeach()
  list(JOIN inputs "|" input)
  # One generated source per registered name, so that a target may embed
  # several resource texts under names of their own.
  if(R_NAME STREQUAL target)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  else()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${R_NAME}_resources.cpp)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DVEXA_RES_INPUT=${input} -DVEXA_RES_OUTPUT=${output}
            -DVEXA_RES_NAME=${R_NAME} -P ${_VEXA_RESOURCES_SCRIPT}
    DEPENDS ${inputs} ${_VEXA_RESOURCES_SCRIPT}
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  # Generated tables are compiled on their own: they change with the
  # resources, not with the code batched around them.
  set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# vexa_add_test_window_resources(<target>): the program's main window (menu
# bars, control menu, tool boxes, pictures), open/save and print resources
# (app/res), embedded into a test executable under "xapptest", where the
# framework's test application finds them. One copy serves the program and
# every test over the framework.
function(vexa_add_test_window_resources target)
  if(NOT TARGET ${target})
    return() # a test executable of a build without tests
  endif()
  set(res ${CMAKE_SOURCE_DIR}/app/res)
  vexa_add_resources(${target} ${res}/open_save.res ${res}/print.res ${res}/main_window.res
    NAME xapptest)
endfunction()
