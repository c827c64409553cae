# Two Debian packages from one build: twinlace-cli (the command line, its
# manual page and completions: what a cluster node or a container wants) and
# twinlace (the window, its desktop entry, icons, AppStream and manual page),
# which depends on the first. Each holds the changelog and the copyright, as
# Debian wants them. `cpack -G DEB` in the package preset's folder makes both.

# Writes SOURCE compressed to DESTINATION with gzip -9n (no name, no time, so
# the same bytes every build), as part of the build.
function(twinlace_gzip source destination)
  add_custom_command(OUTPUT ${destination}
                     COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${destination}
                     DEPENDS ${source} VERBATIM)
endfunction()

# The version lives in project() alone: the man pages and the changelog take it from there.
# Each page goes with its program's package.
set(pages twinlace-cli)
set(twinlace-cli_component cli)
set(twinlace_component window)
if(TWINLACE_BUILD_GUI)
  list(APPEND pages twinlace)
endif()
set(compressed)
foreach(page ${pages})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  if(WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${${page}_component})
  else()
    twinlace_gzip(${PROJECT_BINARY_DIR}/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${${page}_component})
  endif()
endforeach()
if(NOT WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  twinlace_gzip(${PROJECT_BINARY_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  foreach(package twinlace-cli twinlace)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${PROJECT_BINARY_DIR}/packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${${package}_component})
  endforeach()
  add_custom_target(compressed_documents ALL DEPENDS ${compressed})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/completions/twinlace-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME twinlace-cli COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_twinlace-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        COMPONENT cli)

# AppStream names the program by its home page's host, reversed: twinlace.org
# gives org.twinlace.Twinlace.
if(TWINLACE_BUILD_GUI)
  string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" host "${TWINLACE_HOME_PAGE}")
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  list(JOIN labels "." reversed)
  set(TWINLACE_APPSTREAM_ID "${reversed}.Twinlace")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/${TWINLACE_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${TWINLACE_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT window)
endif()

set(CPACK_PACKAGE_NAME twinlace)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME twinlace-cli)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME twinlace)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Twinlace)
# Lines under 80 columns, as Debian's description wants them.
set(CPACK_PACKAGE_DESCRIPTION "Twinlace combines split-mono WAV files (song.L.wav and song.R.wav, or the
stems of a 5.1 mix) into one interleaved WAV file, bit-exact and at the speed
of the disk, and splits such a file into its mono files again. It keeps the
recording's metadata true for each new file: the Broadcast Wave timecode and
origin, iXML track names and roles, INFO tags, markers and loops.
.
It has a small window that combines a dropped pair, and twinlace-cli for
scripts and batches of folders.")
# Each package says what it holds: its summary line (CPackDeb would put one
# shared summary in front of both, were CPACK_PACKAGE_DESCRIPTION_SUMMARY
# set), the shared text, then its own part.
set(CPACK_DEBIAN_CLI_DESCRIPTION "Interleave split-mono WAV files, and back: the command line
${CPACK_PACKAGE_DESCRIPTION}
.
This package holds twinlace-cli alone, without the window and Qt: for
cluster nodes, containers and servers.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "Interleave split-mono WAV files, and back: the window
${CPACK_PACKAGE_DESCRIPTION}
.
This package holds the window; twinlace-cli comes with it.")
set(CPACK_PACKAGE_CONTACT "${TWINLACE_CONTACT_EMAIL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Twinlace <${TWINLACE_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TWINLACE_HOME_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps adds the libraries: the C and C++ runtime, pugixml and
# libcrypto for the command line. The window also needs, loaded at run time
# so that no library dependency names it, the X11 platform to start, and the
# command line of its own version. Nothing is recommended: the icons are
# PNGs, which need no image plugin.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "twinlace-cli (= ${PROJECT_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_TWINLACE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackageBinaries.cmake)
# Read as cpack starts, before it installs anything a partial build may lack.
if(NOT TWINLACE_BUILD_GUI)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/RefusePackageWithoutWindow.cmake)
endif()
include(CPack)
