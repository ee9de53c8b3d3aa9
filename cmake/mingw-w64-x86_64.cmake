# 64-bit Windows programs from Debian's MinGW-w64 (the posix thread model, for
# std::thread), with the libraries tools/windows.sh builds into the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
# Libraries and headers of the target only: MinGW's own, and those in
# KELMOSA_WINDOWS_PREFIX; the build's own programs from the host.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMOSA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${KELMOSA_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${KELMOSA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
