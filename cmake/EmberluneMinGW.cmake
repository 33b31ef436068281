# MinGW builds: Debian's JUCE compiles its image and compression code against the
# system's libpng, libjpeg and zlib instead of the copies JUCE bundles, on every
# platform. A Windows system has none of them, so they are linked in statically: zlib
# from Debian's MinGW package, libpng and libjpeg from the prefix that
# scripts/windows/dependencies.sh builds from Debian's sources.
#
# Defines emberlune_mingw_system_libs, for every target that compiles JUCE's modules.
if(NOT MINGW)
    return()
endif()

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

foreach(library IN LISTS ZLIB_LIBRARIES PNG_LIBRARIES JPEG_LIBRARIES)
    if(library MATCHES "\\.dll\\.a$")
        message(FATAL_ERROR "${library} is an import library: the plug-in would need its DLL at run time")
    endif()
endforeach()

add_library(emberlune_mingw_system_libs INTERFACE)
target_link_libraries(emberlune_mingw_system_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
