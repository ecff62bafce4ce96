# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A Debian package installs under /usr, whatever prefix the build has.
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
