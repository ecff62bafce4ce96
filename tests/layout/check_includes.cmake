# Fails when a source includes a header of a layer it may not use.
#   cmake -DROOT=<source tree> -DTABLE=<build>/layer_table.cmake -P check_includes.cmake
# The table is made by CMake from the layers' links. Every quoted include of
# a layer's sources (its subfolders too) and of the tests beside it
# (tests/<layer>/, which may also use tests/support/) must name a folder: the
# layer's own, or one its links reach. The compiler refuses most such
# includes already (each layer sees only the include roots it links); this
# check also catches the ones that reach around that: a relative path
# ("../screens/menu.h") or a header without a folder.
if(NOT DEFINED ROOT OR NOT DEFINED TABLE)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DTABLE=<layer table> -P check_includes.cmake")
endif()
include(${TABLE})

set(faults "")
set(checked 0)
# check_sources(<layer> <allowed> <own> <sources>...): `own` the bare names
# of a loose layer's headers, which it includes without a folder.
function(check_sources layer allowed own)
  foreach(source ${ARGN})
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      set(folder_named "")
      if(header MATCHES "^([^/.][^/]*)/")
        set(folder_named "${CMAKE_MATCH_1}")
      endif()
      list(FIND own "${header}" own_header)
      if(folder_named STREQUAL layer OR (folder_named STREQUAL "" AND NOT own_header EQUAL -1))
        continue()
      endif()
      list(FIND allowed "${folder_named}" position)
      if(position EQUAL -1)
        file(RELATIVE_PATH where "${ROOT}" "${source}")
        string(APPEND faults "  ${where}: \"${header}\" (${layer}/ may use: ${allowed})\n")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
  set(checked ${checked} PARENT_SCOPE)
endfunction()

function(check_folder folder layer allowed)
  file(GLOB_RECURSE sources "${folder}/*.h" "${folder}/*.cpp")
  check_sources(${layer} "${allowed}" "" ${sources})
  set(faults "${faults}" PARENT_SCOPE)
  set(checked ${checked} PARENT_SCOPE)
endfunction()

foreach(layer ${layers})
  if(DEFINED files_${layer})
    # A loose layer: its own files, its tests with tests/support/.
    set(sources "")
    set(own "")
    foreach(file ${files_${layer}})
      if(EXISTS "${ROOT}/${file}")
        list(APPEND sources "${ROOT}/${file}")
      endif()
      if(file MATCHES "^[^/]*\\.h$")
        list(APPEND own "${file}")
      endif()
    endforeach()
    check_sources(${layer} "${allowed_${layer}};support" "${own}" ${sources})
    continue()
  endif()
  check_folder("${ROOT}/${layer}" ${layer} "${allowed_${layer}}")
  if(EXISTS "${ROOT}/tests/${layer}")
    check_folder("${ROOT}/tests/${layer}" ${layer} "${allowed_${layer}};support")
  endif()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "includes that cross the layers the wrong way:\n${faults}")
endif()
message(STATUS "${checked} sources, every include points down the layers")
