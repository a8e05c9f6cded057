# `make package`: a Debian package of both programs and their manual pages (cpack -G DEB).
# Its dependencies are read from the programs themselves (dpkg-shlibdeps), so they name the
# curses libraries (libncursesw6, libtinfo6) and the C and C++ runtimes they were linked with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zembrava)
set(CPACK_PACKAGE_VENDOR "Zemi-Brava")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voice librarian for the W5/W7 keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "zembrava gathers voices from the keyboard's voice, song and all files into
banks in memory, shows, renames, re-categorises, copies, compares, sorts and
de-duplicates them, prints bank lists and writes banks back as voice files.
zemsetup writes its configuration file. Both run in a terminal of 80x43.")
set(ZEMBRAVA_MAINTAINER "Zemi-Brava developers <zembrava@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEMBRAVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Print Bank hands its page to the CUPS client's lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The debugging information stays in the build; the package gets the programs alone.
set(CPACK_STRIP_FILES ON)
include(CPack)
