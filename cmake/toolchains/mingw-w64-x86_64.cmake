# Cross build for 64-bit Windows with Debian's mingw-w64 compiler in its
# posix-threads flavour (g++-mingw-w64-x86-64-posix), linked statically so
# that balanzo.exe needs no DLL beside it. The tests run under wine
# (package wine64) through cmake/wine_emulator.sh, each build folder with a
# wine prefix of its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BALANZO_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BALANZO_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BALANZO_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BALANZO_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BALANZO_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest (and test discovery) run the programs through this. The prefix is
# made on first use; BALANZO_WINEPREFIX names another place for it.
find_program(BALANZO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BALANZO_WINE64 NAMES wine64 wine)
if(BALANZO_WINE64)
  set(BALANZO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The wine prefix the tests run in")
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/../wine_emulator.sh
      ${BALANZO_WINE64} ${BALANZO_WINEPREFIX})
endif()
