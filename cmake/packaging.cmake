# Packages of the installed program: `cpack -G DEB` and `cpack -G TGZ` in
# the build folder (`cpack -G ZIP` in build-windows/). The tarball holds what `cmake --install` installs; the
# Debian package installs under /usr and follows Debian policy (see
# debian_package_files.cmake).
include_guard(GLOBAL)

set(CPACK_PACKAGE_NAME balanzo)
set(CPACK_PACKAGE_VENDOR "The BALANZO developers")
set(CPACK_PACKAGE_CONTACT "The BALANZO developers <balanzo@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://balanzo.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "corner-weight calculator for race cars and karts")
set(CPACK_PACKAGE_DESCRIPTION
    "BALANZO is a small text-mode program for setting up a car or kart on four
corner scales. Type the four corner weights and it shows the total, the
front/rear, left/right and cross-weight shares and each corner's share; or
type a total with the wanted front, right and cross shares and it gives the
four corner weights to set. It runs on one 80x25 terminal screen and keeps
its values in a small settings file in the current directory.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/build-")

# Debian
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_files.cmake)
# Read by that script (cpack passes on every CPACK_ variable).
set(CPACK_BALANZO_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_BALANZO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Windows: a ZIP of balanzo.exe, the README and the licence, in one folder.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

# Per-generator settings, read by cpack for each package it makes.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generator_options.cmake)

include(CPack)
