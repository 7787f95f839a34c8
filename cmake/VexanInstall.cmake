# What `cmake --install` puts on a Linux desktop: the program, the udev rule that lets the
# seated user open a player, the desktop entry, the icons and the AppStream metainfo. The page
# is embedded in the program, so nothing is read from the build folder once installed.
include(GNUInstallDirs)
# Installing (and so packaging) builds only what is installed, not every test program.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(VEXAN_PACKAGE_MAINTAINER
  "The vexan developers <maintainers@users.noreply.c-seed-417eadfe.example>"
  CACHE STRING "Maintainer named in the Debian package and its changelog")

set(vexan_install_src ${PROJECT_SOURCE_DIR}/shell/install)
set(vexan_install_gen ${PROJECT_BINARY_DIR}/install)

install(TARGETS vexan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# udev reads lib/udev/rules.d under the prefix (/usr/lib on a merged-/usr system).
install(FILES ${vexan_install_src}/70-vexan.rules DESTINATION lib/udev/rules.d)
install(FILES ${vexan_install_src}/org.vexan.desktop.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vexan_install_src}/org.vexan.desktop.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)
install(FILES ${vexan_install_src}/org.vexan.desktop.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${vexan_install_src}/org.vexan.desktop.metainfo.xml.in
  ${vexan_install_gen}/org.vexan.desktop.metainfo.xml @ONLY)
install(FILES ${vexan_install_gen}/org.vexan.desktop.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documents: the copyright notices of what the program carries, a changelog and
# the manual page. The copyright file is made at build time: its paragraphs of the page's npm
# packages come from their package files, which the page's build installs.
add_custom_command(OUTPUT ${vexan_install_gen}/copyright
  COMMAND ${VEXAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/install/make_copyright.py
          ${vexan_install_src}/copyright.head ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/web
          ${vexan_install_gen}/copyright
  DEPENDS ${vexan_install_src}/copyright.head ${PROJECT_SOURCE_DIR}/tools/install/make_copyright.py
          ${PROJECT_SOURCE_DIR}/tools/install/dep5.py ${PROJECT_SOURCE_DIR}/web/package-lock.json
          ${PROJECT_SOURCE_DIR}/core/protocol/NOTICE-whatwg-encoding.txt
          ${PROJECT_SOURCE_DIR}/core/titles/NOTICE-unicode.txt
  COMMENT "Writing the package's copyright file"
  VERBATIM)
add_test(NAME copyright_file_reader
  COMMAND ${VEXAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/install/dep5_test.py)
configure_file(${vexan_install_src}/changelog.in ${vexan_install_gen}/changelog @ONLY)
find_program(VEXAN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${vexan_install_gen}/changelog.gz
  COMMAND ${VEXAN_GZIP} -9nfk ${vexan_install_gen}/changelog
  DEPENDS ${vexan_install_gen}/changelog
  COMMENT "Compressing the package changelog"
  VERBATIM)
configure_file(${vexan_install_src}/vexan.1.in ${vexan_install_gen}/vexan.1 @ONLY)
add_custom_command(OUTPUT ${vexan_install_gen}/vexan.1.gz
  COMMAND ${VEXAN_GZIP} -9nfk ${vexan_install_gen}/vexan.1
  DEPENDS ${vexan_install_gen}/vexan.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(vexan_package_docs ALL
  DEPENDS ${vexan_install_gen}/copyright ${vexan_install_gen}/changelog.gz
          ${vexan_install_gen}/vexan.1.gz)
# The page's build puts web/node_modules in place.
add_dependencies(vexan_package_docs vexan)
install(FILES ${vexan_install_gen}/copyright ${vexan_install_gen}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${vexan_install_gen}/vexan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
