# The Windows build's libraries and link: SDL2, libpng and zlib linked in, and the C
# and C++ runtimes too, so that the programs need nothing but Windows' own DLLs.
find_package(SDL2 CONFIG REQUIRED)
add_library(kelmosa_sdl2 INTERFACE)
# SDL2-static alone: kelmosa has a main of its own, and SDL2main is not linked.
target_link_libraries(kelmosa_sdl2 INTERFACE SDL2::SDL2-static)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
add_link_options(-static)
# Windows 7's API level and up, with the wide (UTF-16) forms of its calls.
add_compile_definitions(_WIN32_WINNT=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The programs' icon, drawn at build time (packaging/windows/windows.cmake), and the
# manifest that gives them the UTF-8 code page, compiled into each program.
enable_language(RC)
set(KELMOSA_WINDOWS_ICON ${CMAKE_BINARY_DIR}/packaging/kelmosa.ico)
set(KELMOSA_WINDOWS_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/kelmosa.manifest)
set(KELMOSA_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/generated/resources.rc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/resources.rc.in ${KELMOSA_WINDOWS_RESOURCES} @ONLY)
set_source_files_properties(${KELMOSA_WINDOWS_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${KELMOSA_WINDOWS_ICON};${KELMOSA_WINDOWS_MANIFEST}")

# The ZIP's and the installer's name, without its ending.
set(KELMOSA_WINDOWS_PACKAGE kelmosa-${PROJECT_VERSION}-windows-x64)
