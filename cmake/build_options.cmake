# balanzo_build_options: the compile and link options every library, test,
# benchmark and fuzz target of the program is built with. Options that only
# one compiler or one processor family knows are asked for only there.
include_guard(GLOBAL)

option(BALANZO_WERROR "Treat warnings as errors" OFF)
option(BALANZO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(BALANZO_FUZZ "Instrument the program's code for libFuzzer and build the fuzz targets (clang)" OFF)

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
  if(BALANZO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "BALANZO_FUZZ needs clang (libFuzzer): use the fuzz preset")
    endif()
    # Coverage feedback comes from the program's own code, not only from the
    # fuzz entry points.
    target_compile_options(balanzo_build_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(balanzo_build_options INTERFACE -fsanitize=address,undefined)
  endif()
  if(BALANZO_SANITIZE)
    target_compile_options(balanzo_build_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(balanzo_build_options INTERFACE -fsanitize=address,undefined)
  endif()
else()
  # The number conversions rely on GCC and clang built-ins (__int128,
  # __builtin_mul_overflow).
  message(FATAL_ERROR "BALANZO builds with GCC or clang (MinGW-w64 for Windows), not ${CMAKE_CXX_COMPILER_ID}")
endif()
