# cmake -DBINARY=<path> -P checkldd.cmake
# Fails when the built binary loads any of Qt's GUI libraries.
execute_process(COMMAND ldd "${BINARY}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${BINARY} failed (${result})")
endif()
# D-Bus (the key store's way to the Secret Service) is fine; the display
# stack is not.
string(REGEX MATCHALL "libQt6(Gui|Widgets|Svg|OpenGL|XcbQpa)[^ \t\n]*" gui "${libraries}")
if(gui)
  list(REMOVE_DUPLICATES gui)
  message(FATAL_ERROR "${BINARY} loads ${gui}")
endif()
message(STATUS "${BINARY} loads no Qt GUI library")
