# What `cmake --install` puts where, and the packages `cpack` makes of it: a Debian package of
# the program and its manual page, and for Windows a zip of trevanto.exe with a short text.
include(GNUInstallDirs)
if(WIN32)
  install(TARGETS trevanto RUNTIME DESTINATION .)
  # With Windows line ends, for whatever editor the user opens it in.
  configure_file(${PROJECT_SOURCE_DIR}/doc/windows.txt ${CMAKE_BINARY_DIR}/trevanto.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/trevanto.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS trevanto)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/trevanto.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME trevanto)
set(CPACK_PACKAGE_VENDOR "The trevanto developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert PalmDoc e-books and text files into HDB files")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The trevanto developers <trevanto@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# Below the summary line, which cpack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "trevanto turns PalmDoc e-books and plain text files into HDB files for a reading device: one named file, every book of a directory, or a file picked in an open-file dialog.")
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  # The target's architecture as Debian names it, not the build machine's; dpkg-shlibdeps reads
  # no foreign binary, and the C library is all the program links beyond itself.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE target_triplet
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-architecture -t ${target_triplet} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
else()
  # The libraries the program links, as dpkg-shlibdeps reads them off the binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
