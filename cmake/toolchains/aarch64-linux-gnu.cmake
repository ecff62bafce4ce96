# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the programs and tests run under qemu-user
# (qemu-aarch64), with the target's libraries from /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BALANZO_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BALANZO_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BALANZO_TARGET_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${BALANZO_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, and gtest_discover_tests at build time, run the target's programs
# through this.
find_program(BALANZO_QEMU_AARCH64 qemu-aarch64)
if(BALANZO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BALANZO_QEMU_AARCH64} -L /usr/${BALANZO_TARGET_TRIPLE})
endif()
