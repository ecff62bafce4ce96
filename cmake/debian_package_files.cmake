# Run by cpack after it has staged the files of a package and before it packs
# them. For the Debian package it lays out the documentation as Debian policy
# asks: the manual page and the changelog compressed with `gzip -9n`, the
# licence as a machine-readable copyright file instead of a plain LICENSE,
# and the package's lintian overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/balanzo")
find_program(GZIP gzip REQUIRED)

function(gzip_best file)
  execute_process(COMMAND ${GZIP} -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(GLOB manual_pages "${root}/share/man/man*/*")
foreach(page IN LISTS manual_pages)
  if(NOT page MATCHES "\\.gz$")
    gzip_best("${page}")
  endif()
endforeach()

file(COPY_FILE "${CPACK_BALANZO_DEBIAN_DIR}/changelog" "${doc}/changelog.Debian")
gzip_best("${doc}/changelog.Debian")
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_BALANZO_DEBIAN_DIR}/lintian-overrides" "${root}/share/lintian/overrides/balanzo")

# The licence text, from its permission notice on, as the copyright file's
# license paragraph: each line indented by one blank, empty lines as " .".
file(READ "${CPACK_BALANZO_LICENSE}" licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: balanzo
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: 2026 The BALANZO developers
License: Expat
 ${licence}
")
file(REMOVE "${doc}/LICENSE")
