# The title art and the sample pictures, drawn at build time from the text sources
# in assets/art and written into the run folder beside where the program runs.

# The writers are the tool's, not the program's; the tests link them too.
set(KELMOSA_ART_WRITER_SOURCES
  ${CMAKE_SOURCE_DIR}/assets/pcx_writer.cpp
  ${CMAKE_SOURCE_DIR}/assets/sprite_writer.cpp)

add_executable(make_title_art
  ${CMAKE_SOURCE_DIR}/assets/make_title_art.cpp
  ${CMAKE_SOURCE_DIR}/assets/art_source.cpp
  ${CMAKE_SOURCE_DIR}/assets/art_draw.cpp
  ${KELMOSA_ART_WRITER_SOURCES})
target_include_directories(make_title_art PRIVATE ${CMAKE_SOURCE_DIR})

# What the script in assets/art/title_art.txt writes; the tool refuses a list that
# differs from the script's.
set(KELMOSA_ART_FILES
  kelmosa.vek dog1.spr dog2.spr wal.spr press.spr hungry.spr made.spr zzz.spr
  sheet.pcx yard.pcx)
list(TRANSFORM KELMOSA_ART_FILES PREPEND ${KELMOSA_RUN_DIR}/ OUTPUT_VARIABLE KELMOSA_ART_OUTPUTS)

file(GLOB KELMOSA_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.txt)
add_custom_command(
  OUTPUT ${KELMOSA_ART_OUTPUTS}
  COMMAND make_title_art ${CMAKE_SOURCE_DIR}/assets/art/title_art.txt ${KELMOSA_RUN_DIR} ${KELMOSA_ART_FILES}
  DEPENDS make_title_art ${KELMOSA_ART_SOURCES}
  COMMENT "Drawing the title art and the samples into ${KELMOSA_RUN_DIR}"
  VERBATIM)
add_custom_target(kelmosa_title_art ALL DEPENDS ${KELMOSA_ART_OUTPUTS})
