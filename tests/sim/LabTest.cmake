# kelvarion_add_lab_test(<name> SOURCES <files...> LIBS <targets...> FLEETS <fleet files...>)
#
# A QtTest executable that runs inside the private network lab with the
# given fleets (see tests/sim/labtest.h and sim/README.md). Labelled "lab";
# reported as skipped where no network namespaces can be made.
function(kelvarion_add_lab_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FLEETS" ${ARGN})
  if(WIN32)
    # The lab is Linux network namespaces around the Linux simulator; the
    # Windows build's lab checks run its programs under Wine instead
    # (scripts/windows). The target stays, outside "all", for the settings
    # that follow each call.
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    return()
  endif()
  kelvarion_add_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} LABELS lab)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  list(JOIN ARG_FLEETS "|" fleets)
  target_compile_definitions(${name} PRIVATE
    KELVARION_LAB_SCRIPT="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../scripts/lab"
    KELVARION_DEVICESIM="$<TARGET_FILE:kelvarion-devicesim>"
    KELVARION_LAB_FLEET_FILES="${fleets}")
  add_dependencies(${name} kelvarion-devicesim)
  set_tests_properties(${name} PROPERTIES
    SKIP_REGULAR_EXPRESSION "Lab unavailable:"
    TIMEOUT 120)
endfunction()
