# cpack -G DEB: a Debian package of what `cmake --install` lays out.

# One contact and one home page for the package and the program: the
# addresses the about window shows (widgets/Credits.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/widgets/Credits.h mail_line REGEX "kMailAddress\\[\\] = \"[^\"]+\"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" KESTRAVO_MAIL "${mail_line}")
if(NOT KESTRAVO_MAIL MATCHES "^[^@ ]+@[^@ ]+$")
  message(FATAL_ERROR "no mail address found in widgets/Credits.h")
endif()
set(KESTRAVO_AUTHOR "Claude Exemple")
set(KESTRAVO_CONTACT "${KESTRAVO_AUTHOR} <${KESTRAVO_MAIL}>")
file(STRINGS ${PROJECT_SOURCE_DIR}/widgets/Credits.h web_line REGEX "kWebUrl\\[\\] = \"[^\"]+\"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" KESTRAVO_HOMEPAGE "${web_line}")
if(NOT KESTRAVO_HOMEPAGE MATCHES "^https?://")
  message(FATAL_ERROR "no web address found in widgets/Credits.h")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${KESTRAVO_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${KESTRAVO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CHA2DS2-VASc stroke-risk score for atrial fibrillation (in French)")
set(CPACK_PACKAGE_DESCRIPTION [[
KESTRAVO computes the CHA2DS2-VASc score of a patient with non-valvular
atrial fibrillation from eight answers, shows the annual risk of embolic
events, its category and a chart, and prints or exports the one-page result
sheet as a PDF file. Its windows and texts are in French.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRAVO_HOMEPAGE}")
# The libraries the program links come from dpkg-shlibdeps. What it cannot see:
# Qt's French dialog texts, read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# "Arial", "Times New Roman" and "Courier New" on screen with their own metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")

# What Debian asks of a package beside the program: a changelog, a copyright
# file and a manual page (compressed as dh_compress would), and the AppStream
# entry that software centres list, with the screenshot it shows.
set(KESTRAVO_SCREENSHOT_WIDTH 804)
set(KESTRAVO_SCREENSHOT_HEIGHT 596)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${packaging_out}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${packaging_out}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/kestravo.1.in ${packaging_out}/kestravo.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/org.example.kestravo.metainfo.xml.in
  ${packaging_out}/org.example.kestravo.metainfo.xml @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(name changelog kestravo.1)
  add_custom_command(OUTPUT ${packaging_out}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${packaging_out}/${name}
    DEPENDS ${packaging_out}/${name}
    VERBATIM)
  list(APPEND packaging_compressed ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(kestravo_packaging ALL DEPENDS ${packaging_compressed})
install(FILES ${packaging_out}/changelog.gz ${packaging_out}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging_out}/kestravo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/org.example.kestravo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestravo-fenetre.png DESTINATION ${CMAKE_INSTALL_DATADIR}/kestravo)

include(CPack)
