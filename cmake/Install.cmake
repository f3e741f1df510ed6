# What `cmake --install` puts where a Linux desktop looks for it: the program,
# its desktop entry, its icon in every usual size, its AppStream description
# and its manual page. The demo service is installed only on request:
#   cmake --install BUILD --component demo
include(GNUInstallDirs)

install(TARGETS zintar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zintar)
# The program's own modules, in its folder of the library folder: one level
# down, where the dynamic linker's cache has no business (a package with
# shared objects right under a library folder runs ldconfig for them).
set(ZINTAR_MODULES_DIR ${CMAKE_INSTALL_LIBDIR}/zintar/modules)
install(TARGETS zintar-sound LIBRARY DESTINATION ${ZINTAR_MODULES_DIR} COMPONENT zintar)
install(TARGETS zintar-demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT demo EXCLUDE_FROM_ALL)

set(ZINTAR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZINTAR_ICON_SOURCE ${CMAKE_SOURCE_DIR}/res/zintar.svg)
set(ZINTAR_ICON_THEME ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)

# Every PNG size is drawn from the one SVG at build time, each at its own
# size (not scaled down from a large picture).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files)
foreach(size ${ZINTAR_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zintar.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ZINTAR_ICON_SOURCE}
        DEPENDS ${ZINTAR_ICON_SOURCE}
        VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${ZINTAR_ICON_THEME}/${size}x${size}/apps COMPONENT zintar)
endforeach()
install(FILES ${ZINTAR_ICON_SOURCE} DESTINATION ${ZINTAR_ICON_THEME}/scalable/apps COMPONENT zintar)

# The description of the release and the manual pages carry the version.
configure_file(${CMAKE_SOURCE_DIR}/res/kr.zintar.zintar.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/kr.zintar.zintar.metainfo.xml @ONLY)
# Manual pages are installed compressed, as man expects them on Debian: the
# English one in man1, the Korean one where man looks under a Korean locale.
set(manual_pages)
foreach(language en ko)
    if(language STREQUAL "en")
        set(source ${CMAKE_SOURCE_DIR}/res/zintar.1.in)
        set(folder ${CMAKE_BINARY_DIR}/man/man1)
        set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        set(source ${CMAKE_SOURCE_DIR}/res/zintar.${language}.1.in)
        set(folder ${CMAKE_BINARY_DIR}/man/${language}/man1)
        set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
    configure_file(${source} ${folder}/zintar.1 @ONLY)
    add_custom_command(OUTPUT ${folder}/zintar.1.gz
        COMMAND gzip -9n --force --keep ${folder}/zintar.1
        DEPENDS ${folder}/zintar.1
        VERBATIM)
    list(APPEND manual_pages ${folder}/zintar.1.gz)
    install(FILES ${folder}/zintar.1.gz DESTINATION ${destination} COMPONENT zintar)
endforeach()
add_custom_target(zintar_install_data ALL DEPENDS ${icon_files} ${manual_pages})

install(FILES res/zintar.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT zintar)
install(FILES ${CMAKE_BINARY_DIR}/kr.zintar.zintar.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT zintar)

# The auto-start entry of an installed program names the installed icon by
# its path when the desktop would not find it by name, and the spell check
# reads its dictionaries from there. The program finds its data folder from
# its own place, so the prefix may change after the build (cmake --install
# --prefix, a package).
file(RELATIVE_PATH ZINTAR_DATA_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATAROOTDIR})
foreach(library zintar_mainframe zintar_web)
    target_compile_definitions(${library} PRIVATE ZINTAR_DATA_FROM_BINDIR="${ZINTAR_DATA_FROM_BINDIR}")
endforeach()
# The same for the modules (the alarm's sound).
file(RELATIVE_PATH ZINTAR_MODULES_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZINTAR_MODULES_DIR})
target_compile_definitions(zintar_browser PRIVATE ZINTAR_MODULES_FROM_BINDIR="${ZINTAR_MODULES_FROM_BINDIR}")
