# The Debian package (cpack -G DEB, run by scripts/package): the three
# programs and whatever `cmake --install` puts beside them, dependencies
# worked out by dpkg-shlibdeps from the binaries themselves.
include(GNUInstallDirs)

set(KELVARION_MAINTAINER "Kelvarion maintainers <maintainers@kelvarion.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# Debian wants a changelog and a machine-readable copyright in the package's
# doc folder. The version has no Debian revision, so the package is native
# and its changelog is changelog.gz, gzipped reproducibly (-n: no name or time).
string(TIMESTAMP KELVARION_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/host/deb/changelog.in ${PROJECT_BINARY_DIR}/deb/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/deb/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/deb/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog)
add_custom_target(kelvarion_deb_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/deb/changelog.gz ${PROJECT_SOURCE_DIR}/host/deb/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvarion COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME kelvarion)
set(CPACK_PACKAGE_VENDOR "Kelvarion")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and configure a maker's network gateways")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvarion finds a maker's network gateways on the local network by UDP\n"
  "broadcast and multicast and looks after them: network settings, device\n"
  "parameters, security keys, firmware upload, restart and factory reset.\n"
  "It comes as a desktop application (kelvarion), a command-line tool\n"
  "(kelvarion-cli) and a device simulator (kelvarion-devicesim).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/KelvarionDebCompressManPages.cmake)

# One package holding the ordinary install and the Debian-only documents.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified deb)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVARION_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
