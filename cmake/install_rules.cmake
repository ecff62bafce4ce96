# What `cmake --install` puts under the prefix: the program, its manual page,
# and the README and licence among the documentation.
include_guard(GLOBAL)

if(WIN32)
  # A folder to unpack anywhere: the program, the README and the licence
  # side by side.
  install(TARGETS balanzo RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  return()
endif()

install(TARGETS balanzo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/balanzo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
