# The Debian package, built by `cpack` (scripts/package): what `cmake --install` installs, under
# /usr, versioned from the project, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEXAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manager for Diamond Rio S-Series USB MP3 players")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GTK draws the file dialog, the tray menu and the page-crash dialog in Chinese with the system's
# fonts (the page brings its own); dpkg-shlibdeps' libraries are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the synopsis; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "vexan lists, uploads, deletes and renames the songs on a Rio S-Series flash
MP3 player, repairs titles stored in a broken encoding, manages playlists,
previews songs, shares the player as a WebDAV drive on this computer and
keeps folder-sync rules. A udev rule gives the seated user access to the
player.")
include(CPack)
