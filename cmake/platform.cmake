# The platform a build is for, and the one place that says which folders it
# builds. Every layer's own folder is built everywhere; each platform adds
# the folders (or single files) of its row, and nothing else chooses:
#   - a layer's entries (terminal/posix, ...) are sources of that layer
#     (every .cpp of a folder), and the tests of such a folder sit in the
#     folder of the same name under tests/<layer>/;
#   - fuzz: the fuzz targets as replays of their corpora (they need the
#     host's libraries);
#   - tests/e2e: the tests that run the program itself (its command line,
#     the end-to-end scripts, the long checks of tests/manual);
#   - simulator: the pad simulator on ptys (for --live without scales);
#   - web: the page around the WebAssembly program, and its tests.
include_guard(GLOBAL)

if(EMSCRIPTEN)
  set(BALANZO_PLATFORM web)
elseif(WIN32)
  set(BALANZO_PLATFORM windows)
else()
  set(BALANZO_PLATFORM posix)
endif()

set(BALANZO_PLATFORM_FOLDERS_posix terminal/posix settings/posix live/posix simulator fuzz tests/e2e)
set(BALANZO_PLATFORM_FOLDERS_windows terminal/windows settings/windows live/windows fuzz tests/e2e)
# In a browser the POSIX file operations run on emscripten's file system.
set(BALANZO_PLATFORM_FOLDERS_web terminal/web settings/web settings/posix/posix_file_ops.cpp live/web web)
# <windows.h> without its min and max macros and its rarely used parts.
set(BALANZO_PLATFORM_DEFINITIONS_windows NOMINMAX WIN32_LEAN_AND_MEAN)

set(BALANZO_PLATFORM_FOLDERS ${BALANZO_PLATFORM_FOLDERS_${BALANZO_PLATFORM}})
set(BALANZO_PLATFORM_DEFINITIONS ${BALANZO_PLATFORM_DEFINITIONS_${BALANZO_PLATFORM}})

# balanzo_platform_sources(<layer> <var>): the sources this platform adds to
# the layer, relative to the layer's folder.
function(balanzo_platform_sources layer var)
  set(sources "")
  foreach(entry IN LISTS BALANZO_PLATFORM_FOLDERS)
    if(NOT entry MATCHES "^${layer}/(.+)$")
      continue()
    endif()
    set(path ${CMAKE_MATCH_1})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${entry})
      file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR}/${layer} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${entry}/*.cpp)
      list(APPEND sources ${found})
    else()
      list(APPEND sources ${path})
    endif()
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# balanzo_platform_tests(<layer>): from tests/<layer>/, the test folders of
# the layer's platform folders this platform builds.
function(balanzo_platform_tests layer)
  foreach(entry IN LISTS BALANZO_PLATFORM_FOLDERS)
    # The match is read after it is made: an if() expands its arguments
    # before it tests any of them.
    if(entry MATCHES "^${layer}/([^/]+)$")
      set(folder ${CMAKE_MATCH_1})
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
        add_subdirectory(${folder})
      endif()
    endif()
  endforeach()
endfunction()
