# The Debian packages (cpack -G DEB, run by scripts/package), one per
# program, so that a server takes the command-line tool without the desktop
# stack:
#   kelvarion            the window (install component "window")
#   kelvarion-cli        the command-line tool, its manual page and completion ("cli")
#   kelvarion-devicesim  the simulator, its manual page and sample fleets ("devicesim")
# Dependencies are worked out by dpkg-shlibdeps from each package's binary.
# The translation tables (the programs carry their own) and the licence
# texts (the copyright file states them) stay out.
include(GNUInstallDirs)

set(KELVARION_MAINTAINER "Kelvarion maintainers <maintainers@kelvarion.invalid>"
    CACHE STRING "Maintainer named in the Debian packages")

# Debian wants a changelog and a machine-readable copyright in each
# package's doc folder. The version has no Debian revision, so the packages
# are native and the changelog is changelog.gz, gzipped reproducibly (-n: no
# name or time). Its entries name the source, kelvarion, in every package.
string(TIMESTAMP KELVARION_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/host/deb/changelog.in ${PROJECT_BINARY_DIR}/deb/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/deb/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/deb/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog)
add_custom_target(kelvarion_deb_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog.gz)

set(kelvarion_deb_components window cli devicesim)
set(kelvarion_deb_package_window kelvarion)
set(kelvarion_deb_package_cli kelvarion-cli)
set(kelvarion_deb_package_devicesim kelvarion-devicesim)
foreach(component IN LISTS kelvarion_deb_components)
  install(FILES ${PROJECT_BINARY_DIR}/deb/changelog.gz ${PROJECT_SOURCE_DIR}/host/deb/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${kelvarion_deb_package_${component}}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME kelvarion)
set(CPACK_PACKAGE_VENDOR "Kelvarion")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_KELVARION_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/KelvarionDebCompressManPages.cmake
                            ${PROJECT_SOURCE_DIR}/cmake/KelvarionDebStrip.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL ${kelvarion_deb_components})

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVARION_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE kelvarion)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(kelvarion_about
  "Kelvarion finds a maker's network gateways on the local network by UDP\n"
  "broadcast and multicast and looks after them: network settings, device\n"
  "parameters, security keys, firmware upload, restart and factory reset.\n")
string(REPLACE ";" "" kelvarion_about "${kelvarion_about}")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME kelvarion)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
  "find and configure a maker's network gateways (desktop application)\n"
  "${kelvarion_about}"
  "This package holds the desktop application. The command-line tool is\n"
  "in kelvarion-cli.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS kelvarion-cli)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME kelvarion-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
  "find and configure a maker's network gateways (command-line tool)\n"
  "${kelvarion_about}"
  "This package holds kelvarion-cli, the same operations from a shell, for\n"
  "scripts and machines without a display. It needs no graphical libraries.")

set(CPACK_DEBIAN_DEVICESIM_PACKAGE_NAME kelvarion-devicesim)
set(CPACK_DEBIAN_DEVICESIM_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEVICESIM_DESCRIPTION
  "simulator of a maker's network gateways, for test labs\n"
  "kelvarion-devicesim plays any number of the gateways that Kelvarion looks\n"
  "after, from a JSON fleet file, over real UDP: identify, settings,\n"
  "parameters, keys, firmware upload and faults. It runs only on addresses\n"
  "of the network test range 198.18.0.0/15 or on loopback.")
set(CPACK_DEBIAN_DEVICESIM_PACKAGE_SUGGESTS kelvarion-cli)

foreach(component IN ITEMS WINDOW CLI DEVICESIM)
  string(REPLACE ";" "" CPACK_DEBIAN_${component}_DESCRIPTION "${CPACK_DEBIAN_${component}_DESCRIPTION}")
endforeach()

include(CPack)
