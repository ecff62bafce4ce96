# The WebAssembly build (cmake/toolchains/emscripten.cmake): the program as
# a JavaScript module for a web page, balanzo.js with balanzo.wasm beside it.
#
# The page creates it with createBalanzo({...}) and the program starts by
# itself once its settings directory is loaded from IndexedDB
# (settings/web/settings_storage.js); its screen and keys go through the page
# (terminal/web/web_program.js). Waits for keys and for IndexedDB give the
# page its thread back through ASYNCIFY, which needs exceptions caught in
# compiled code to be on everywhere (the toolchain file does that).
include_guard(GLOBAL)

set(BALANZO_WEB_PRE_JS ${PROJECT_SOURCE_DIR}/terminal/web/web_terminal.js ${PROJECT_SOURCE_DIR}/terminal/web/web_program.js
    ${PROJECT_SOURCE_DIR}/settings/web/settings_storage.js)

option(BALANZO_WEB_ASYNCIFY "Waits that give the page its thread back (ASYNCIFY); OFF only to measure its cost" ON)

function(balanzo_web_program target)
  target_link_options(${target} PRIVATE
      -sMODULARIZE=1 -sEXPORT_NAME=createBalanzo -sINVOKE_RUN=0 -sENVIRONMENT=web
      -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_balanzo_check_settings
      -lidbfs.js)
  if(BALANZO_WEB_ASYNCIFY)
    target_link_options(${target} PRIVATE -sASYNCIFY)
  endif()
  foreach(script IN LISTS BALANZO_WEB_PRE_JS)
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${script}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BALANZO_WEB_PRE_JS})
endfunction()
