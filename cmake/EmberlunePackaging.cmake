# What `cmake --install` puts where on Linux, and the Debian package CPack makes of it:
#   /usr/lib/vst3/Emberlune.vst3, /usr/lib/lv2/Emberlune.lv2     the plug-ins
#   /usr/bin/emberlune, /usr/bin/emberlune-render              the application and the tool
#   /usr/share/applications, /usr/share/icons/hicolor          its desktop entry and icon
#   /usr/share/man/man1                                        both programs' manual pages
#   /usr/share/doc/emberlune                                   copyright and changelog
#   /usr/share/doc/emberlune/manual                            the user's manual (index.html)
# Files made here (manual pages, the PNG icon, compressed changelog) need help2man,
# rsvg-convert and gzip; scripts/package.sh installs them.

include(GNUInstallDirs)

set(EMBERLUNE_VERSION "${PROJECT_VERSION}")
set(EMBERLUNE_PACKAGE_MAINTAINER "${EMBERLUNE_MAKER_NAME} <packages@tarnwick.audio>")
set(EMBERLUNE_COPYRIGHT_YEAR "2026")
set(packaging_dir "${PROJECT_SOURCE_DIR}/packaging/linux")
set(generated_dir "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${generated_dir}")

# The dates inside the package (changelog, manual pages) are the build date's, not the
# day it was made.
execute_process(COMMAND date -u -d "${EMBERLUNE_BUILD_DATE}" "+%a, %d %b %Y 00:00:00 +0000"
                OUTPUT_VARIABLE EMBERLUNE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_result)
execute_process(COMMAND date -u -d "${EMBERLUNE_BUILD_DATE}" "+%s"
                OUTPUT_VARIABLE build_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT date_result EQUAL 0 OR NOT EMBERLUNE_BUILD_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    message(FATAL_ERROR "EMBERLUNE_BUILD_DATE '${EMBERLUNE_BUILD_DATE}' is no date (YYYY-MM-DD)")
endif()

configure_file("${packaging_dir}/copyright.in" "${generated_dir}/copyright" @ONLY)
configure_file("${packaging_dir}/changelog.in" "${generated_dir}/changelog" @ONLY)
configure_file("${packaging_dir}/emberlune.1.in" "${generated_dir}/emberlune.1" @ONLY)

find_program(EMBERLUNE_HELP2MAN help2man)
find_program(EMBERLUNE_RSVG_CONVERT rsvg-convert)
find_program(EMBERLUNE_GZIP gzip REQUIRED)

set(packaging_outputs
    "${generated_dir}/changelog.gz"
    "${generated_dir}/emberlune.1.gz")
add_custom_command(OUTPUT "${generated_dir}/changelog.gz"
    COMMAND "${EMBERLUNE_GZIP}" -9nc "${generated_dir}/changelog" > "${generated_dir}/changelog.gz"
    DEPENDS "${generated_dir}/changelog")
add_custom_command(OUTPUT "${generated_dir}/emberlune.1.gz"
    COMMAND "${EMBERLUNE_GZIP}" -9nc "${generated_dir}/emberlune.1" > "${generated_dir}/emberlune.1.gz"
    DEPENDS "${generated_dir}/emberlune.1")

if(EMBERLUNE_HELP2MAN AND TARGET emberlune-render)
    add_custom_command(OUTPUT "${generated_dir}/emberlune-render.1.gz"
        COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${build_epoch}
            "${EMBERLUNE_HELP2MAN}" --no-info --no-discard-stderr
            --name "render audio files through the Emberlune plate reverb"
            --output "${generated_dir}/emberlune-render.1" "$<TARGET_FILE:emberlune-render>"
        COMMAND "${EMBERLUNE_GZIP}" -9nf "${generated_dir}/emberlune-render.1"
        DEPENDS emberlune-render)
    list(APPEND packaging_outputs "${generated_dir}/emberlune-render.1.gz")
endif()

if(EMBERLUNE_RSVG_CONVERT)
    add_custom_command(OUTPUT "${generated_dir}/emberlune.png"
        COMMAND "${EMBERLUNE_RSVG_CONVERT}" -w 256 -h 256 "${packaging_dir}/emberlune.svg" -o "${generated_dir}/emberlune.png"
        DEPENDS "${packaging_dir}/emberlune.svg")
    list(APPEND packaging_outputs "${generated_dir}/emberlune.png")
endif()

# Built with `cmake --build . --target emberlune_package_files`; the package script does.
add_custom_target(emberlune_package_files DEPENDS ${packaging_outputs})

# The plug-in bundles, whole.
foreach(format VST3 LV2)
    if(TARGET Emberlune_${format})
        string(TOLOWER "${format}" folder)
        # lib/vst3 and lib/lv2 whatever the platform's library folder: hosts look there.
        install(DIRECTORY "$<TARGET_GENEX_EVAL:Emberlune_${format},$<TARGET_PROPERTY:Emberlune_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
                DESTINATION "lib/${folder}" USE_SOURCE_PERMISSIONS)
    endif()
endforeach()

if(TARGET Emberlune_Standalone)
    install(PROGRAMS "$<TARGET_FILE:Emberlune_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME emberlune)
    install(FILES "${packaging_dir}/emberlune.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${packaging_dir}/emberlune.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
    install(FILES "${generated_dir}/emberlune.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps" OPTIONAL)
    install(FILES "${generated_dir}/emberlune.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" OPTIONAL)
endif()

if(TARGET emberlune-render)
    install(TARGETS emberlune-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    install(FILES "${generated_dir}/emberlune-render.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" OPTIONAL)
endif()

install(FILES "${generated_dir}/copyright" "${generated_dir}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/emberlune" OPTIONAL)
# The user's manual, when it has been made (the package script makes it).
if(EMBERLUNE_MANUAL_DIR)
    install(DIRECTORY "${EMBERLUNE_MANUAL_DIR}/" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/emberlune/manual" OPTIONAL)
endif()

# A stripping install (CPack's) strips only what install(TARGETS) installed; the bundles'
# modules and the application are copied as files, so they are stripped here, as
# Debian strips: without the comment and note sections, and shared objects of every
# symbol they do not need.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE modules "${root}/lib/vst3/*.so" "${root}/lib/lv2/*.so")
        foreach(module IN LISTS modules)
            execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded "${module}"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        if(EXISTS "${root}/bin/emberlune")
            execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${root}/bin/emberlune"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endif()
]])

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME emberlune)
set(CPACK_PACKAGE_VENDOR "${EMBERLUNE_MAKER_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${EMBERLUNE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo plate reverb with input-driven ducking")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/cpack")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${EMBERLUNE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${EMBERLUNE_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the summary above; CPack indents this long description for the control
# file and turns its empty line into the paragraph separator.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Emberlune runs a signal through a predelay, a plate reverb and low-cut and
high-cut filters, and ducks the reverb under the dry input (or a sidechain
key): while the input stands above a threshold the reverb steps back, and it
blooms again when the input falls quiet.

This package holds the VST3 and LV2 plug-ins, the standalone application and
emberlune-render, which renders audio files through the reverb.")
include(CPack)
