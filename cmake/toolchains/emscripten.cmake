# The WebAssembly build: Debian's emscripten (3.1.6) from its own toolchain
# file, with what this program needs on top of it. The programs and tests run
# under node.
#
# Debian's emscripten brings its system libraries prebuilt in a read-only
# cache: EM_CACHE must not point elsewhere (nothing would build there).

# wasm32 instead of the x86 the toolchain reports by default, so that options
# for x86 processors are not asked for.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
# ctest, and the listing of tests, run the programs under node. node 18 and
# later try fetch() for the .wasm file beside a program, which fails on a
# file path; without it they read the file.
find_program(BALANZO_NODE NAMES node nodejs)
if(BALANZO_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BALANZO_NODE} --no-experimental-fetch)
endif()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The program throws through its waits for keys (the end of the program, a
# failure), which are asynchronous in a browser: C++ exceptions caught in
# compiled code, everywhere, instead of emscripten's default of none.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# Memory grows as the program needs it: a full setups log of its shortest
# rows (some 38,000 snapshots) is more than the fixed 16 MB at start holds.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")

# emcc runs its JavaScript optimizer under node with Debian's acorn, which a
# node from elsewhere (not Debian's package) does not find by itself.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
