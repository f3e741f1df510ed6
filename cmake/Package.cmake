# The Debian package, made by CPack from the install rules:
#   cpack -G DEB --config BUILD/CPackConfig.cmake   (scripts/package.sh does it)
# Its Depends are what dpkg-shlibdeps finds the program linked to, and what
# the program needs at run time that no library asks for.
include(GNUInstallDirs)

# A package is built for one Debian release, against that release's Qt, and
# its version says which (1.0+deb12, 1.0+deb13): the packages of two
# releases are not the same package, and the later release's is the newer
# one, so that a system moved on to it takes the package of its release.
set(ZINTAR_PACKAGE_VERSION ${PROJECT_VERSION})
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release ZINTAR_OS_ID REGEX "^ID=")
    file(STRINGS /etc/os-release ZINTAR_OS_VERSION_ID REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+).*" "\\1" ZINTAR_OS_VERSION_ID "${ZINTAR_OS_VERSION_ID}")
    if(ZINTAR_OS_ID STREQUAL "ID=debian" AND ZINTAR_OS_VERSION_ID MATCHES "^[0-9]+$")
        set(ZINTAR_PACKAGE_VERSION ${PROJECT_VERSION}+deb${ZINTAR_OS_VERSION_ID})
    endif()
endif()

# Debian wants the copyright and a compressed changelog in the package's own
# documentation folder; the changelog's entry names the package's version.
set(ZINTAR_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zintar)
configure_file(${CMAKE_SOURCE_DIR}/res/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9n --stdout ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/changelog)
add_custom_target(zintar_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES res/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${ZINTAR_DOC_DIR}
    COMPONENT zintar)

set(ZINTAR_MAINTAINER "The Zintar developers <dev@zintar.kr>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zintar)
set(CPACK_PACKAGE_VERSION ${ZINTAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zintar developers")
set(CPACK_PACKAGE_CONTACT ${ZINTAR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Zintar information service")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only what a user runs: the demo service stays out (component "demo").
set(CPACK_COMPONENTS_ALL zintar)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZINTAR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Zintar shows the pages of the Zintar information service in windows of its
own, with the system's Qt WebEngine. It keeps a connection to the service so
that alarms arrive at once, raises them as pop-ups with a chime, lives in the
system tray and can start with the desktop session. Its texts are Korean.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Nothing links to these, yet without them the texts are empty boxes (a font
# with Hangul), the web engine's and Qt's own texts are English, and the
# icon theme has no index that finds the program's icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n, hicolor-icon-theme")
# Korean input needs an input method; a notification daemon is optional
# (balloons then show in the tray).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ibus-hangul | fcitx5-hangul")

include(CPack)
