# CPack pre-build script for the Debian packages: CPack's stripping keeps the
# .comment and .note sections (compiler versions), which Debian's own
# packages drop as dh_strip does.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(file MATCHES "/usr/bin/[^/]+$")
    execute_process(COMMAND "${CPACK_KELVARION_STRIP}" --remove-section=.comment --remove-section=.note
                            "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
