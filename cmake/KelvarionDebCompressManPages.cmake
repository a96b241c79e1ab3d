# CPack pre-build script for the Debian package: Debian ships manual pages
# gzipped (lintian rejects plain ones), while `cmake --install` puts them in
# place as they are. -n leaves out name and time, so the package stays
# reproducible.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(file MATCHES "/share/man/([a-z_A-Z.@]+/)?man[1-9]/[^/]+\\.[1-9][a-z]*$")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
