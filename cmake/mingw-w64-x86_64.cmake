# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads), as
# scripts/windows.sh does. Libraries, headers and CMake packages are looked up
# only in the mingw sysroot and in DAZO_DEPS_PREFIX (the Windows GLFW and raylib);
# programs run on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)

# Carried into CMake's own test projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DAZO_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
if(DAZO_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${DAZO_DEPS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
