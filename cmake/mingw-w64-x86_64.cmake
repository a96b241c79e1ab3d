# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers.
# The -posix variants: Qt needs std::thread and friends, which the -win32
# threading model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_kelvarion_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kelvarion_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kelvarion_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_kelvarion_mingw}-windres)

# Libraries, headers and CMake packages come only from the MinGW sysroot and
# the cross-built prefix (given as CMAKE_FIND_ROOT_PATH), never from the
# Linux host; programs (moc, rcc, lrelease) come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_kelvarion_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
