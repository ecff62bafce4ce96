# balanzo_build_options: the compile and link options every library, test,
# benchmark and fuzz target of the program is built with. Options that only
# one compiler or one processor family knows are asked for only there.
include_guard(GLOBAL)

option(BALANZO_WERROR "Treat warnings as errors" OFF)
option(BALANZO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)

add_library(balanzo_build_options INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  # The one-decimal rounding of exact halves depends on every step being a
  # plain double operation: no fused multiply-add (which GCC and clang form
  # by default wherever the processor has one, aarch64 among them) and no
  # wider intermediates (the x87 unit of 32-bit x86).
  target_compile_options(balanzo_build_options INTERFACE
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -ffp-contract=off)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86|x86)$")
    target_compile_options(balanzo_build_options INTERFACE -msse2 -mfpmath=sse)
  endif()
  if(BALANZO_WERROR)
    target_compile_options(balanzo_build_options INTERFACE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang 14 writes DWARF 5 debug information, which valgrind 3.19 (the
    # valgrind session of the end-to-end tests) cannot read.
    target_compile_options(balanzo_build_options INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
  endif()
  if(BALANZO_SANITIZE)
    target_compile_options(balanzo_build_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(balanzo_build_options INTERFACE -fsanitize=address,undefined)
  endif()
elseif(MSVC)
  # MSVC contracts nothing under /fp:precise.
  target_compile_options(balanzo_build_options INTERFACE /W4 /fp:precise)
  if(BALANZO_WERROR)
    target_compile_options(balanzo_build_options INTERFACE /WX)
  endif()
  if(BALANZO_SANITIZE)
    message(FATAL_ERROR "BALANZO_SANITIZE needs GCC or clang")
  endif()
endif()

# Applies the options to targets made elsewhere (the layer libraries).
function(balanzo_use_build_options)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    target_link_libraries(${target} PRIVATE balanzo_build_options)
  endforeach()
endfunction()
