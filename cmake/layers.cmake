# balanzo_layer: one folder of the program, one library. Each layer names the
# layers it uses, and that list is the only place the layer table is written:
# the links, the include roots and the include check all come from it.
#
# Every layer has an include root of its own, a folder in the build tree that
# holds nothing but a link named like the layer to the layer's folder. A
# library sees the include roots of the layers it links (its own among them)
# and no others, so an include that points the wrong way does not compile:
# "screens/menu.h" is not found from console/.
include_guard(GLOBAL)
include(platform)

set(BALANZO_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include_roots)

# The include root for `folder` (relative to the source tree), named `name`:
# <build>/include_roots/<name>/<name> -> <source>/<folder>.
function(balanzo_include_root target scope name folder)
  set(root ${BALANZO_INCLUDE_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

#   balanzo_layer(<folder> [SOURCES <files>...] [USES <layers>...])
# A layer without sources (core) is an INTERFACE library. The platform's
# folders of the layer (cmake/platform.cmake) add their sources.
function(balanzo_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  set(target balanzo_${folder})
  balanzo_platform_sources(${folder} platform_sources)
  list(APPEND arg_SOURCES ${platform_sources})
  if(arg_SOURCES)
    add_library(${target} STATIC ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE balanzo_build_options)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  balanzo_include_root(${target} ${scope} ${folder} ${folder})
  target_compile_definitions(${target} ${scope} ${BALANZO_PLATFORM_DEFINITIONS})
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET balanzo_${used})
      message(FATAL_ERROR "layer ${folder} uses ${used}, which is not (yet) a layer: layers are added bottom up")
    endif()
    target_link_libraries(${target} ${scope} balanzo_${used})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BALANZO_LAYERS ${folder})
  set_property(GLOBAL PROPERTY BALANZO_USES_${folder} ${arg_USES})
endfunction()

# A part of the program made of files outside the layers' folders
# (command_line.* beside main): it takes its place in the layer table, so
# the include check reads its files (FILES, relative to the source tree,
# its tests among them) as a layer's.
#   balanzo_loose_layer(<name> FILES <files>... USES <layers>...)
function(balanzo_loose_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;USES")
  set_property(GLOBAL APPEND PROPERTY BALANZO_LAYERS ${name})
  set_property(GLOBAL PROPERTY BALANZO_USES_${name} ${arg_USES})
  set_property(GLOBAL PROPERTY BALANZO_FILES_${name} ${arg_FILES})
endfunction()

# Writes the layer table for the include check (tests/layout/): for each
# layer the layers whose headers it may include, which are those its links
# reach, and the files of a loose layer.
function(balanzo_write_layer_table file)
  get_property(layers GLOBAL PROPERTY BALANZO_LAYERS)
  set(text "# Made by CMake from the layers' links (cmake/layers.cmake).\nset(layers ${layers})\n")
  foreach(layer IN LISTS layers)
    set(reach "")
    get_property(todo GLOBAL PROPERTY BALANZO_USES_${layer})
    while(todo)
      list(POP_FRONT todo used)
      if(NOT used IN_LIST reach)
        list(APPEND reach ${used})
        get_property(further GLOBAL PROPERTY BALANZO_USES_${used})
        list(APPEND todo ${further})
      endif()
    endwhile()
    string(APPEND text "set(allowed_${layer} ${reach})\n")
    get_property(files GLOBAL PROPERTY BALANZO_FILES_${layer})
    if(files)
      string(APPEND text "set(files_${layer} ${files})\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()
