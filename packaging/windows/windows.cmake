# KELMOSA for Windows: bin\kelmosa.exe and bin\kelmosa-cut.exe, the title art and the
# samples in share\kelmosa (where PREFIX\bin\kelmosa.exe looks), the README and the
# licence. `cpack` (from the build) makes the same folder a ZIP and an installer.

# The programs' icon: the dog at the sizes Explorer, the taskbar and the Start menu
# show.
add_custom_command(
  OUTPUT ${KELMOSA_WINDOWS_ICON}
  COMMAND make_icons ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt dog1
          ${KELMOSA_WINDOWS_ICON} 48 64 128 256
  DEPENDS make_icons ${CMAKE_SOURCE_DIR}/assets/art/palette.txt ${CMAKE_SOURCE_DIR}/assets/art/dog.txt
  COMMENT "Drawing the Windows icon"
  VERBATIM)
add_custom_target(kelmosa_windows_icon DEPENDS ${KELMOSA_WINDOWS_ICON})
add_dependencies(kelmosa kelmosa_windows_icon)
add_dependencies(kelmosa-cut kelmosa_windows_icon)

install(TARGETS kelmosa kelmosa-cut RUNTIME DESTINATION bin)
install(FILES ${KELMOSA_DATA_OUTPUTS} DESTINATION share/kelmosa)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/behaviour.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

add_custom_target(kelmosa_installables)
add_dependencies(kelmosa_installables kelmosa kelmosa-cut kelmosa_title_art)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME KELMOSA)
set(CPACK_PACKAGE_VENDOR "The KELMOSA developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite cutter for 256-colour PCX pictures")
set(CPACK_PACKAGE_FILE_NAME ${KELMOSA_WINDOWS_PACKAGE})
set(CPACK_PACKAGE_INSTALL_DIRECTORY KELMOSA)
set(CPACK_PACKAGE_ICON ${KELMOSA_WINDOWS_ICON})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The ZIP's folder has the package's name, so that it unpacks into a folder of its own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# NSIS makes a 32-bit installer unless told; a 64-bit one installs in Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME KELMOSA)
set(CPACK_NSIS_DISPLAY_NAME KELMOSA)
set(CPACK_NSIS_MUI_ICON ${KELMOSA_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${KELMOSA_WINDOWS_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\kelmosa.exe)
# The installer's options page: bin\, and so kelmosa-cut, on PATH when the user ticks it.
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start menu's KELMOSA starts in the user's Pictures folder, as the desktop entry
# does on Linux.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\KELMOSA.lnk' '$INSTDIR\\\\bin\\\\kelmosa.exe' '--pictures-folder' '$INSTDIR\\\\bin\\\\kelmosa.exe' 0")
# The uninstaller takes the entry away, and the vendor's registry key once it has
# deleted the one key under it.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\KELMOSA.lnk'
  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'")
include(CPack)
