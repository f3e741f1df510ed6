# The spell-check dictionaries of Korean and English, made at build time from
# Debian's hunspell-ko and hunspell-en-us with the web engine's own converter
# (qt6-webengine-dev-tools) and installed with the program: nothing is
# downloaded at run time. The built program finds them beside itself in
# qtwebengine_dictionaries/, the installed one in its data folder, and names
# the folder to the engine (web/SpellCheck).
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS WebEngineCoreTools)

set(ZINTAR_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Folder of the hunspell dictionaries (ko.dic, en_US.dic)")
set(ZINTAR_DICTIONARY_DIR ${CMAKE_BINARY_DIR}/qtwebengine_dictionaries)

# Each dictionary is named by the language the engine is given (ko, en-US),
# from the hunspell file of that language.
set(dictionary_sources ko=ko en-US=en_US)
set(dictionary_work ${CMAKE_BINARY_DIR}/hunspell)
file(MAKE_DIRECTORY ${dictionary_work})
set(ZINTAR_DICTIONARIES)
foreach(pair ${dictionary_sources})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 language)
    list(GET pair 1 source)
    set(dic ${ZINTAR_HUNSPELL_DIR}/${source}.dic)
    set(aff ${ZINTAR_HUNSPELL_DIR}/${source}.aff)
    if(NOT EXISTS ${dic} OR NOT EXISTS ${aff})
        message(FATAL_ERROR "no ${source}.dic and ${source}.aff in ${ZINTAR_HUNSPELL_DIR}: "
            "install hunspell-ko and hunspell-en-us (scripts/setup.sh does) or set ZINTAR_HUNSPELL_DIR")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dic} ${aff})
    # The engine's format holds words of at most 100 bytes, as hunspell
    # itself does; Debian's Korean list has one of 510 (a 170-syllable joke
    # name), which makes the converter give up on the whole dictionary.
    file(READ ${dic} words)
    string(REPEAT "[^/\n]" 101 long_word)
    string(REGEX REPLACE "\n${long_word}[^\n]*" "" words "${words}")
    if(NOT words MATCHES "\n$")
        string(APPEND words "\n")
    endif()
    # Written only when it changed, so that a new configure converts nothing.
    file(WRITE ${dictionary_work}/${language}.dic.new "${words}")
    file(COPY_FILE ${dictionary_work}/${language}.dic.new ${dictionary_work}/${language}.dic ONLY_IF_DIFFERENT)
    file(COPY_FILE ${aff} ${dictionary_work}/${language}.aff ONLY_IF_DIFFERENT)
    qt_add_webengine_dictionary(TARGET zintar SOURCE ${dictionary_work}/${language}.dic
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    list(APPEND ZINTAR_DICTIONARIES ${ZINTAR_DICTIONARY_DIR}/${language}.bdic)
endforeach()

install(FILES ${ZINTAR_DICTIONARIES}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zintar/qtwebengine_dictionaries COMPONENT zintar)
