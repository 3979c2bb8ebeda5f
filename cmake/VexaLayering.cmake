# Run as a script (cmake -P) by the "layering" test: checks every include
# of the layers' sources and tests against the layer order of the top-level
# CMakeLists.txt, and fails with the list of offenders.
# - A layer includes only from itself and the layers before it.
# - The platform layers (platform/...) stand in for the platform the system
#   runs on: they come before every layer of the system's own, so none of
#   them includes base/ or anything above it.
# - Only platform/sv includes Qt headers (<Q...>, <QtCore/...>).
# - testing/ (linked by the tests of every layer) includes no layer at all.
#
# Inputs: VEXA_SOURCE_DIR, VEXA_LAYERS (the folders bottom up, separated by
# commas).

cmake_minimum_required(VERSION 3.25)

foreach(v VEXA_SOURCE_DIR VEXA_LAYERS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "VexaLayering.cmake: ${v} not given")
  endif()
endforeach()
string(REPLACE "," ";" layers "${VEXA_LAYERS}")

# The index of the layer a path lies in (the longest folder that starts
# it), -1 for none.
function(_layer_of path out)
  set(best -1)
  set(best_length 0)
  set(i 0)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${layer}/" AND n GREATER best_length)
      set(best ${i})
      set(best_length ${n})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

set(faults "")
set(checked 0)
set(own_layer "")
foreach(layer IN LISTS layers)
  if(layer MATCHES "^platform/")
    if(own_layer)
      list(APPEND faults "${layer}: a platform layer after ${own_layer} (the platform layers come first)")
    endif()
  elseif(NOT own_layer)
    set(own_layer ${layer})
  endif()
endforeach()
set(i 0)
foreach(layer IN LISTS layers ITEMS testing)
  if(layer STREQUAL "testing")
    set(own -2)
  else()
    set(own ${i})
    math(EXPR i "${i} + 1")
  endif()
  if(NOT IS_DIRECTORY ${VEXA_SOURCE_DIR}/${layer})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${VEXA_SOURCE_DIR}
    ${VEXA_SOURCE_DIR}/${layer}/*.h ${VEXA_SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    # A file of a deeper layer inside this folder is checked as that one's.
    _layer_of("${file}" in)
    if(NOT own EQUAL -2 AND NOT in EQUAL own)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${VEXA_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z0-9_]*)[/>]")
        if(NOT layer STREQUAL "platform/sv")
          list(APPEND faults "${file}: Qt header <${CMAKE_MATCH_1}> outside platform/sv")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target "${CMAKE_MATCH_1}")
        _layer_of("${target}" to)
        if(to EQUAL -1)
          continue()
        endif()
        if(own EQUAL -2)
          list(APPEND faults "${file}: testing/ includes the layer header \"${target}\"")
        elseif(to GREATER own)
          list(APPEND faults "${file}: upward include of \"${target}\"")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults n)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${n} fault(s) against the layer order:\n  ${text}")
endif()
message(STATUS "layering: ${checked} files checked, no include against the layer order")
