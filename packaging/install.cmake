# Installing KELMOSA: `cmake --install BUILD --prefix P` lays it out as a desktop
# program under P, and `cpack` (from BUILD) wraps the same layout in a .deb. The
# Windows build has a layout and packages of its own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/windows.cmake)
  return()
endif()

set(KELMOSA_APP_ID org.kelmosa.Kelmosa)
set(KELMOSA_HOMEPAGE "" CACHE STRING
  "The project's home page, for the package and the metainfo; the metainfo's screenshot is looked for under it")
set(KELMOSA_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(KELMOSA_MAN_PAGES_DIR ${CMAKE_BINARY_DIR}/man)

# The maintainer as Debian's own tools take it: DEBFULLNAME and DEBEMAIL (which may
# also hold "Name <address>" whole), then git's user.name and user.email.
set(maintainer_name "$ENV{DEBFULLNAME}")
set(maintainer_email "$ENV{DEBEMAIL}")
if(maintainer_email MATCHES "^(.*[^ ]) *<(.*)>$")
  if(NOT maintainer_name)
    set(maintainer_name "${CMAKE_MATCH_1}")
  endif()
  set(maintainer_email "${CMAKE_MATCH_2}")
endif()
find_program(GIT git)
foreach(field name email)
  if(NOT maintainer_${field} AND GIT)
    execute_process(COMMAND ${GIT} -C ${CMAKE_SOURCE_DIR} config user.${field}
      OUTPUT_VARIABLE maintainer_${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endforeach()
# Without one, the changelog is signed by the developers and cpack refuses the .deb.
set(KELMOSA_MAINTAINER "The KELMOSA developers")
if(maintainer_name AND maintainer_email)
  set(KELMOSA_MAINTAINER "${maintainer_name} <${maintainer_email}>")
  set(CPACK_PACKAGE_CONTACT "${KELMOSA_MAINTAINER}")
endif()

# The programs.
install(TARGETS kelmosa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kelmosa-cut)
  install(TARGETS kelmosa-cut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The title art and the samples, drawn fresh into the build's data folder.
install(FILES ${KELMOSA_DATA_OUTPUTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/kelmosa)

# Desktop entry and metainfo.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${KELMOSA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(KELMOSA_METAINFO_CUT "")
if(TARGET kelmosa-cut)
  set(KELMOSA_METAINFO_CUT "\n    <binary>kelmosa-cut</binary>")
endif()
# Without a home page, the metainfo names none and shows no screenshot.
set(KELMOSA_METAINFO_HOMEPAGE "")
if(KELMOSA_HOMEPAGE)
  string(REGEX REPLACE "/+$" "" KELMOSA_HOMEPAGE_URL "${KELMOSA_HOMEPAGE}")
  file(READ ${CMAKE_CURRENT_LIST_DIR}/metainfo_homepage.xml.in homepage_lines)
  string(CONFIGURE "${homepage_lines}" KELMOSA_METAINFO_HOMEPAGE @ONLY)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/${KELMOSA_APP_ID}.metainfo.xml.in
  ${KELMOSA_PACKAGING_DIR}/${KELMOSA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KELMOSA_PACKAGING_DIR}/${KELMOSA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons from the title's dog, at whole multiples.
set(KELMOSA_ICON_SIZES 48 128 256)
set(KELMOSA_ICON_OUTPUTS)
foreach(size ${KELMOSA_ICON_SIZES})
  list(APPEND KELMOSA_ICON_OUTPUTS ${KELMOSA_PACKAGING_DIR}/icons/${size}x${size}/apps/${KELMOSA_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${KELMOSA_ICON_OUTPUTS}
  COMMAND make_icons ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt dog1
          ${KELMOSA_PACKAGING_DIR}/icons ${KELMOSA_APP_ID} ${KELMOSA_ICON_SIZES}
  DEPENDS make_icons ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt
  COMMENT "Drawing the icons"
  VERBATIM)
foreach(size ${KELMOSA_ICON_SIZES})
  install(FILES ${KELMOSA_PACKAGING_DIR}/icons/${size}x${size}/apps/${KELMOSA_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The metainfo's screenshot: the title as the program shows it, from an empty folder
# with the freshly drawn data.
set(KELMOSA_SHOT_DIR ${KELMOSA_PACKAGING_DIR}/title-shot)
add_custom_command(
  OUTPUT ${KELMOSA_PACKAGING_DIR}/title.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELMOSA_SHOT_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELMOSA_SHOT_DIR}
  COMMAND ${CMAKE_COMMAND} -E env KELMOSA_DATA=${KELMOSA_DATA_BUILD_DIR}
          sh -c "\"$0\" --dir \"$1\" --headless --script \"$2\" > /dev/null"
          $<TARGET_FILE:kelmosa> ${KELMOSA_SHOT_DIR} ${CMAKE_CURRENT_LIST_DIR}/title_shot.script
  COMMAND ${CMAKE_COMMAND} -E copy ${KELMOSA_SHOT_DIR}/title.png ${KELMOSA_PACKAGING_DIR}/title.png
  DEPENDS kelmosa ${KELMOSA_DATA_OUTPUTS} ${CMAKE_CURRENT_LIST_DIR}/title_shot.script
  COMMENT "Taking the title's screenshot"
  VERBATIM)

# Man pages from their scdoc sources, gzipped as installed.
find_program(SCDOC scdoc)
set(KELMOSA_MAN_OUTPUTS)
if(SCDOC)
  set(KELMOSA_MAN_SOURCES ${CMAKE_SOURCE_DIR}/docs/man/kelmosa.1.scd ${CMAKE_SOURCE_DIR}/docs/man/kelmosa-cut.1.scd)
  set(DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/kelmosa)
  set(DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
  foreach(source ${KELMOSA_MAN_SOURCES})
    get_filename_component(page ${source} NAME_WLE)  # kelmosa.1
    configure_file(${source} ${KELMOSA_MAN_PAGES_DIR}/${page}.scd @ONLY)
    add_custom_command(
      OUTPUT ${KELMOSA_MAN_PAGES_DIR}/${page} ${KELMOSA_MAN_PAGES_DIR}/${page}.gz
      COMMAND sh -c "${SCDOC} < \"$1\" > \"$2\" && gzip -9nc \"$2\" > \"$2.gz\"" sh
              ${KELMOSA_MAN_PAGES_DIR}/${page}.scd ${KELMOSA_MAN_PAGES_DIR}/${page}
      DEPENDS ${KELMOSA_MAN_PAGES_DIR}/${page}.scd
      COMMENT "Writing the man page ${page}"
      VERBATIM)
    list(APPEND KELMOSA_MAN_OUTPUTS ${KELMOSA_MAN_PAGES_DIR}/${page} ${KELMOSA_MAN_PAGES_DIR}/${page}.gz)
    install(FILES ${KELMOSA_MAN_PAGES_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "scdoc not found: the man pages are not built (tools/install-deps.sh installs it)")
endif()

# The package's own papers, and the notes the man page points to.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${KELMOSA_PACKAGING_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${KELMOSA_PACKAGING_DIR}/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${KELMOSA_PACKAGING_DIR}/changelog ${KELMOSA_PACKAGING_DIR}/changelog.gz
  DEPENDS ${KELMOSA_PACKAGING_DIR}/changelog
  VERBATIM)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${KELMOSA_PACKAGING_DIR}/changelog.gz
  ${CMAKE_SOURCE_DIR}/docs/behaviour.md ${KELMOSA_PACKAGING_DIR}/title.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(kelmosa_install_files ALL DEPENDS
  ${KELMOSA_ICON_OUTPUTS} ${KELMOSA_PACKAGING_DIR}/title.png ${KELMOSA_MAN_OUTPUTS}
  ${KELMOSA_PACKAGING_DIR}/changelog.gz)
# Everything the install copies, for a build that makes nothing else (tools/package.sh).
add_custom_target(kelmosa_installables)
add_dependencies(kelmosa_installables kelmosa kelmosa_title_art kelmosa_install_files)
if(TARGET kelmosa-cut)
  add_dependencies(kelmosa_installables kelmosa-cut)
endif()

# The .deb: built for /usr (configure with -DCMAKE_INSTALL_PREFIX=/usr, so that the
# compiled-in data folder is the one the package fills; tools/package.sh does).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmosa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite cutter for 256-colour PCX pictures")
# CPack puts the summary first; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KELMOSA is a sprite cutter from the days of DOS and VGA. It shows a
256-colour PCX picture at 320x200; you move a crosshair over it, stretch a
box around the part you want, and write the pixels under the box to a
sprite file: a 16-bit width, a 16-bit height and the raw 8-bit pixels.
.
It opens with an animated title and ends with a farewell banner, as it did
on DOS. A headless mode with a virtual clock plays scripts of keys, for
tests and automation.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KELMOSA_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELMOSA_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
