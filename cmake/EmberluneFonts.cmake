# Folders of chosen fonts (Linux only), for what must draw text the same on every machine: the tests
# that lay out, render or compare text, and the manual's pictures. The product itself
# draws with the platform's default sans-serif face, which JUCE on Linux picks from the
# fonts installed (preferring Bitstream Vera Sans, then Liberation Sans, then DejaVu
# Sans, then any face whose name says Sans); JUCE reads its fonts from the folders that
# JUCE_FONT_PATH names instead, when it is set. Each folder holds one face, regular and
# bold, as links to the files of a Debian package (scripts/setup.sh installs them).
#
#   EMBERLUNE_FONTS_DIR           the folder of folders
#   EMBERLUNE_PINNED_FONT_DIR     the face the tests and pictures draw with: DejaVu Sans
#   EMBERLUNE_SANS_FACES          every face a user's machine may give the editor, as
#                                 KEY=Face name, each in EMBERLUNE_FONTS_DIR/KEY
set(EMBERLUNE_FONTS_DIR "${CMAKE_BINARY_DIR}/fonts")

function(emberlune_font_folder key face package)
    set(folder "${EMBERLUNE_FONTS_DIR}/${key}")
    file(MAKE_DIRECTORY "${folder}")
    foreach(font ${ARGN})
        if(NOT EXISTS "${font}")
            message(FATAL_ERROR "${font} (${face}) is missing: install Debian's ${package} (scripts/setup.sh does)")
        endif()
        get_filename_component(name "${font}" NAME)
        file(CREATE_LINK "${font}" "${folder}/${name}" SYMBOLIC)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY EMBERLUNE_SANS_FACES "${key}=${face}")
endfunction()

set(fonts /usr/share/fonts/truetype)
emberlune_font_folder(dejavu-sans "DejaVu Sans" fonts-dejavu-core
    ${fonts}/dejavu/DejaVuSans.ttf ${fonts}/dejavu/DejaVuSans-Bold.ttf)
# The faces a user's machine may give the editor, which the text-fit check tries in turn.
if(EMBERLUNE_BUILD_TESTS)
emberlune_font_folder(liberation-sans "Liberation Sans" fonts-liberation
    ${fonts}/liberation/LiberationSans-Regular.ttf ${fonts}/liberation/LiberationSans-Bold.ttf)
emberlune_font_folder(liberation-sans-2 "Liberation Sans" fonts-liberation2
    ${fonts}/liberation2/LiberationSans-Regular.ttf ${fonts}/liberation2/LiberationSans-Bold.ttf)
emberlune_font_folder(bitstream-vera-sans "Bitstream Vera Sans" ttf-bitstream-vera
    ${fonts}/ttf-bitstream-vera/Vera.ttf ${fonts}/ttf-bitstream-vera/VeraBd.ttf)
emberlune_font_folder(freesans "FreeSans" fonts-freefont-ttf
    ${fonts}/freefont/FreeSans.ttf ${fonts}/freefont/FreeSansBold.ttf)
endif()
unset(fonts)

set(EMBERLUNE_PINNED_FONT_DIR "${EMBERLUNE_FONTS_DIR}/dejavu-sans")
get_property(EMBERLUNE_SANS_FACES GLOBAL PROPERTY EMBERLUNE_SANS_FACES)
