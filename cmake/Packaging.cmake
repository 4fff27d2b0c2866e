# cpack -G DEB: a Debian package of what `cmake --install` lays out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Claude Exemple")
set(CPACK_PACKAGE_CONTACT "Claude Exemple <claude.exemple@example.org>")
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/kestravo")
# The libraries the program links come from dpkg-shlibdeps. What it cannot see:
# Qt's French dialog texts, read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# "Arial", "Times New Roman" and "Courier New" on screen with their own metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")

include(CPack)
