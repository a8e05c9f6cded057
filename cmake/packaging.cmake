# `make package`: a Debian package of what install.cmake installs, with the Debian changelog
# (cpack -G DEB).
# Its dependencies are read from the programs themselves (dpkg-shlibdeps), so they name the
# curses libraries (libncursesw6, libtinfo6) and the C and C++ runtimes they were linked with.

# The maintainer, by the Debian convention: DEBFULLNAME and DEBEMAIL, or DEBEMAIL alone in the
# form "Name <address>". Without them a placeholder keeps the package buildable, and cpack warns
# each time it makes a package with it.
set(ZEMBRAVA_MAINTAINER_PLACEHOLDER "Zemi-Brava developers <zembrava@example.org>")
set(debemail "$ENV{DEBEMAIL}")
set(debfullname "$ENV{DEBFULLNAME}")
if(debemail MATCHES "^(.*[^ ]) *<([^>]+)>$")
  if(debfullname STREQUAL "")
    set(debfullname "${CMAKE_MATCH_1}")
  endif()
  set(debemail "${CMAKE_MATCH_2}")
endif()
if(NOT debfullname STREQUAL "" AND NOT debemail STREQUAL "")
  set(ZEMBRAVA_MAINTAINER "${debfullname} <${debemail}>")
  message(STATUS "Package maintainer: ${ZEMBRAVA_MAINTAINER}")
else()
  set(ZEMBRAVA_MAINTAINER "${ZEMBRAVA_MAINTAINER_PLACEHOLDER}")
  message(STATUS "Package maintainer: the placeholder ${ZEMBRAVA_MAINTAINER} "
                 "(set DEBFULLNAME and DEBEMAIL to name yourself)")
endif()

# The version is the latest changelog entry's, upstream version and Debian revision; the
# upstream part must be the project's version, so a new release needs a changelog entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog.in changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zembrava \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog.in: no version on its first line '${changelog_head}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog.in's latest entry is for ${CMAKE_MATCH_1}, the project "
                      "is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
# The entries' trailers name the maintainer.
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog.in ${ZEMBRAVA_DIST_DIR}/changelog.Debian
               @ONLY)
zembrava_gzip(${ZEMBRAVA_DIST_DIR}/changelog.Debian ${ZEMBRAVA_DIST_DIR}/changelog.Debian.gz)

# The Debian changelog and lintian's notes on tags that do not apply, in the package only:
# `make install` leaves them out.
install(FILES ${ZEMBRAVA_DIST_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/debian/zembrava.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zembrava
        COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zembrava)
set(CPACK_PACKAGE_VENDOR "Zemi-Brava")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voice librarian for the W5/W7 keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "zembrava gathers voices from the keyboard's voice, song and all files into
banks in memory, shows, renames, re-categorises, copies, compares, sorts and
de-duplicates them, prints bank lists and writes banks back as voice files,
also inside the floppy disk images of a USB floppy emulator. zemsetup writes
its configuration file. Both run in a terminal of 80x43.
zemtool, for the command line and scripts, keeps a catalogue of every voice of
a collection of files and disk images, finds voices by name and duplicates by
sound, lists the voices of a file and builds voice files from picked voices.
Demo voice files to try them on are in /usr/share/zembrava/demo.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEMBRAVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Print Bank hands its page to the CUPS client's lp (suggested). Write File, zemtool build and
# zemtool img write into disk images with mtools' mcopy, and zemtool img makes blank ones with
# mkfs.fat: recommended, so that apt installs them with the package.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mtools, dosfstools")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The debugging information stays in the build; the package gets the programs alone.
set(CPACK_STRIP_FILES ON)
# Read by cpack itself: the warning about the placeholder comes when a package is made.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(CPack)
