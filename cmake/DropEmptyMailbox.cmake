# Removes an empty e-mail address ("foaf:mbox <> ;") from the Turtle files of an LV2
# bundle. Run after JUCE has written them: cmake -DBUNDLE=path -P DropEmptyMailbox.cmake
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "DropEmptyMailbox: no LV2 bundle at '${BUNDLE}'")
endif()

file(GLOB ttl_files "${BUNDLE}/*.ttl")
foreach(ttl IN LISTS ttl_files)
    file(READ "${ttl}" text)
    string(REGEX REPLACE "[ \t]*foaf:mbox[ \t]*<>[ \t]*;[ \t]*\n" "" stripped "${text}")
    if(NOT stripped STREQUAL text)
        file(WRITE "${ttl}" "${stripped}")
    endif()
endforeach()
