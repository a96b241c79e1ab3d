# Windows resources for an executable: icon 101, version information and the
# application manifest (per-monitor DPI awareness).
#
#   kelvarion_windows_resources(<target> DESCRIPTION <text>)
enable_language(RC)

function(kelvarion_windows_resources target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  set(KELVARION_RC_NAME ${target})
  set(KELVARION_RC_FILENAME ${target}.exe)
  set(KELVARION_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/host/windows/kelvarion.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/assets/icons/kelvarion.ico
    ${PROJECT_SOURCE_DIR}/host/windows/kelvarion.manifest)
endfunction()
