# cmake -DTARGET=<name> -DUPWARD=<comma-separated libraries> -P checkorder.cmake
if(UPWARD)
  message(FATAL_ERROR "${TARGET} uses the layers above it: ${UPWARD}")
endif()
message(STATUS "${TARGET}: uses only the layers below it")
