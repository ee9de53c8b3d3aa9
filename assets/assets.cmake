# The title art and the sample pictures, drawn at build time from the text sources
# in assets/art and written into the run folder beside where the program runs, and
# into a data folder of their own that installs: saves in the run folder never do.

add_executable(make_title_art
  ${CMAKE_SOURCE_DIR}/assets/make_title_art.cpp
  ${CMAKE_SOURCE_DIR}/assets/art_source.cpp
  ${CMAKE_SOURCE_DIR}/assets/art_draw.cpp)
kelmosa_headers(make_title_art PRIVATE assets)
target_link_libraries(make_title_art PRIVATE kelmosa_formats)

# What the script in assets/art/title_art.txt writes; the tool refuses a list that
# differs from the script's.
set(KELMOSA_ART_FILES
  kelmosa.vek dog1.spr dog2.spr wal.spr press.spr hungry.spr made.spr zzz.spr
  sheet.pcx yard.pcx)
list(TRANSFORM KELMOSA_ART_FILES PREPEND ${KELMOSA_RUN_DIR}/ OUTPUT_VARIABLE KELMOSA_ART_OUTPUTS)
set(KELMOSA_DATA_BUILD_DIR ${CMAKE_BINARY_DIR}/data)
list(TRANSFORM KELMOSA_ART_FILES PREPEND ${KELMOSA_DATA_BUILD_DIR}/ OUTPUT_VARIABLE KELMOSA_DATA_OUTPUTS)

set(KELMOSA_ART_SOURCES)
foreach(source dog font_big font_small items palette title_art yard)
  list(APPEND KELMOSA_ART_SOURCES ${CMAKE_SOURCE_DIR}/assets/art/${source}.txt)
endforeach()
add_custom_command(
  OUTPUT ${KELMOSA_ART_OUTPUTS} ${KELMOSA_DATA_OUTPUTS}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:make_title_art> ${CMAKE_SOURCE_DIR}/assets/art/title_art.txt ${KELMOSA_RUN_DIR} ${KELMOSA_ART_FILES}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:make_title_art> ${CMAKE_SOURCE_DIR}/assets/art/title_art.txt ${KELMOSA_DATA_BUILD_DIR} ${KELMOSA_ART_FILES}
  DEPENDS make_title_art ${KELMOSA_ART_SOURCES}
  COMMENT "Drawing the title art and the samples into ${KELMOSA_RUN_DIR}"
  VERBATIM)
add_custom_target(kelmosa_title_art ALL DEPENDS ${KELMOSA_ART_OUTPUTS} ${KELMOSA_DATA_OUTPUTS})

# The window's icon: the title's dog, compiled into the window host (the browser
# build has none).
if(TARGET kelmosa_window)
  add_executable(make_window_icon
    ${CMAKE_SOURCE_DIR}/assets/make_window_icon.cpp
    ${CMAKE_SOURCE_DIR}/assets/art_source.cpp
    ${CMAKE_SOURCE_DIR}/assets/icon_draw.cpp)
  kelmosa_headers(make_window_icon PRIVATE assets)
  set(KELMOSA_ICON_DIR ${CMAKE_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${KELMOSA_ICON_DIR}/window_icon.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELMOSA_ICON_DIR}
    COMMAND make_window_icon ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt
            dog1 2 ${KELMOSA_ICON_DIR}/window_icon.inc
    DEPENDS make_window_icon ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt
    COMMENT "Drawing the window icon"
    VERBATIM)
  target_sources(kelmosa_window PRIVATE ${KELMOSA_ICON_DIR}/window_icon.inc)
  target_include_directories(kelmosa_window PRIVATE ${KELMOSA_ICON_DIR})
endif()

# The desktop icons and the Windows programs' icon, drawn from the same dog (the
# browser build has neither).
if(NOT EMSCRIPTEN)
  add_executable(make_icons ${CMAKE_SOURCE_DIR}/assets/make_icons.cpp ${CMAKE_SOURCE_DIR}/assets/art_source.cpp
    ${CMAKE_SOURCE_DIR}/assets/icon_draw.cpp)
  kelmosa_headers(make_icons PRIVATE assets)
  target_link_libraries(make_icons PRIVATE kelmosa_png)
endif()
