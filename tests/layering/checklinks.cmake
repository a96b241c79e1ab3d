# cmake -DTARGET=<name> -DOFFENDING=<comma-separated modules> -P checklinks.cmake
if(OFFENDING)
  message(FATAL_ERROR "${TARGET} links the GUI stack: ${OFFENDING}")
endif()
message(STATUS "${TARGET}: no Qt Gui, Widgets or Svg in its link interface")
