# Initial cache for the libFuzzer build (cmake -C fuzz/config.cmake). Every
# library is instrumented for coverage and the sanitizers, so the fuzzer sees
# inside the code under test; only the fuzz executables link libFuzzer's main.
set(CMAKE_CXX_COMPILER clang++-14 CACHE STRING "")
set(CMAKE_C_COMPILER clang-14 CACHE STRING "")
set(CMAKE_BUILD_TYPE "" CACHE STRING "")
# -fno-sanitize=function: clang 14 fails to compile coroutines (transport,
# operations) with it and coverage together ("Cannot represent a difference
# across sections"). It only checks calls through mistyped function pointers.
set(CMAKE_CXX_FLAGS
    "-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=all"
    CACHE STRING "")
set(KELVARION_FUZZ ON CACHE BOOL "")
set(KELVARION_SANITIZE OFF CACHE BOOL "")
