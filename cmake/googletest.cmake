# GoogleTest and GoogleMock for the tests, as the targets GTest::gtest,
# GTest::gtest_main, GTest::gmock and GTest::gmock_main.
#
# A native build uses the installed package. A cross build (aarch64, mingw)
# cannot link the host's libraries, so it builds GoogleTest from the sources
# Debian's `googletest` package installs, with the target's compiler and
# flags. BALANZO_GOOGLETEST_SOURCES chooses another source tree.
include_guard(GLOBAL)

set(BALANZO_GOOGLETEST_SOURCES /usr/src/googletest
    CACHE PATH "GoogleTest sources, built when cross compiling")
if(CMAKE_CROSSCOMPILING)
  set(_balanzo_gtest_default ON)
else()
  set(_balanzo_gtest_default OFF)
endif()
option(BALANZO_GOOGLETEST_FROM_SOURCES "Build GoogleTest from BALANZO_GOOGLETEST_SOURCES"
       ${_balanzo_gtest_default})

if(BALANZO_GOOGLETEST_FROM_SOURCES)
  if(NOT EXISTS ${BALANZO_GOOGLETEST_SOURCES}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${BALANZO_GOOGLETEST_SOURCES} "
                        "(Debian: apt-get install googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${BALANZO_GOOGLETEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(_balanzo_gtest_target gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_balanzo_gtest_target})
      add_library(GTest::${_balanzo_gtest_target} ALIAS ${_balanzo_gtest_target})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
