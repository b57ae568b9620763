# What `cmake --install` puts where, and the packages `cpack` makes of it: a Debian package of
# the program, its manual page, its copyright and changelog, a desktop entry and bash
# completion; and for Windows a zip of trevanto.exe with a short text and the licence, and an
# installer of the same (packaging/trevanto.wxs).
include(GNUInstallDirs)
if(WIN32)
  install(TARGETS trevanto RUNTIME DESTINATION .)
  # With Windows line ends, for whatever editor the user opens it in.
  configure_file(${PROJECT_SOURCE_DIR}/doc/windows.txt ${CMAKE_BINARY_DIR}/trevanto.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/trevanto.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The installer, where wixl is at hand: the program stripped, with the same two texts.
  find_program(WIXL wixl)
  if(WIXL)
    set(installer ${CMAKE_BINARY_DIR}/trevanto-${PROJECT_VERSION}.msi)
    # The version just above this one, below which an installed trevanto is replaced.
    if(PROJECT_VERSION_PATCH STREQUAL "")
      set(upgradeBelow ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.1)
    else()
      math(EXPR nextPatch "${PROJECT_VERSION_PATCH} + 1")
      set(upgradeBelow ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${nextPatch})
    endif()
    # wixl takes the installed files by names relative to the folder it runs in.
    set(staging ${CMAKE_BINARY_DIR}/installer)
    add_custom_command(
      OUTPUT ${installer}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
      COMMAND ${CMAKE_STRIP} -o ${staging}/trevanto.exe $<TARGET_FILE:trevanto>
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/LICENSE.txt
              ${CMAKE_BINARY_DIR}/trevanto.txt ${PROJECT_SOURCE_DIR}/packaging/trevanto.ico
              ${staging}
      COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${WIXL} -a x64 -D Version=${PROJECT_VERSION}
              -D UpgradeBelow=${upgradeBelow} -D Program=trevanto.exe
              -D License=LICENSE.txt -D Readme=trevanto.txt -D Icon=trevanto.ico -o ${installer}
              ${PROJECT_SOURCE_DIR}/packaging/trevanto.wxs
      DEPENDS trevanto ${PROJECT_SOURCE_DIR}/packaging/trevanto.wxs
              ${PROJECT_SOURCE_DIR}/packaging/trevanto.ico
              ${CMAKE_BINARY_DIR}/LICENSE.txt ${CMAKE_BINARY_DIR}/trevanto.txt
      VERBATIM)
    add_custom_target(installer ALL DEPENDS ${installer})
  endif()
else()
  # The manual page and the changelog compressed as Debian keeps them, without a name or a time
  # of their own, so that every build gives the same bytes.
  find_program(GZIP gzip REQUIRED)
  set(gzipped)
  foreach(file doc/trevanto.1 packaging/changelog)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
                       COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${file} > ${name}.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/${file}
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
    list(APPEND gzipped ${CMAKE_BINARY_DIR}/${name}.gz)
  endforeach()
  add_custom_target(gzippedDocuments ALL DEPENDS ${gzipped})

  install(TARGETS trevanto)
  install(FILES ${CMAKE_BINARY_DIR}/trevanto.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # "Open with trevanto" for texts and Palm databases, in a terminal that stays until Enter.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/trevanto.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/trevanto.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME trevanto)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME trevanto)
set(CPACK_PACKAGE_VENDOR "The trevanto developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert e-books (PalmDoc, EPUB, FictionBook), web pages and texts to HDB files")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The trevanto developers <trevanto@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# Below the summary line, which cpack puts first; lines of at most 80 characters.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "trevanto turns PalmDoc, EPUB and FictionBook e-books, web pages and plain text"
       "files into HDB files for a reading device: the books named, every book of a"
       "directory, or a file picked in an open-file dialog. It never loses a file: an"
       "HDB file is replaced only by a complete new one.")
# The hand-off of a finished book to the desktop, and the open-file dialog.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, zenity | kdialog")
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
