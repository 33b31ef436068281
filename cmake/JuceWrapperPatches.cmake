# Our fixes to the framework's plug-in wrappers, kept as patch files in cmake/patches/ and
# applied to a copy of the framework's plug-in client module in the build folder; the
# framework itself (Debian's package, or a JUCE source tree) is never touched. Each
# patch names the fault it mends, and a hosted test shows the fault.
#
#   emberlune_patch_juce_wrappers()   after JUCE is found, before any plug-in target
function(emberlune_patch_juce_wrappers)
    if(NOT TARGET juce_audio_plugin_client_VST3)
        return()
    endif()

    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    foreach(part MAJOR_VERSION MINOR_VERSION BUILDNUMBER)
        file(STRINGS "${modules}/juce_core/system/juce_StandardHeader.h" line
             REGEX "^ *#define JUCE_${part} +[0-9]+")
        string(REGEX REPLACE ".*JUCE_${part} +([0-9]+).*" "\\1" ${part} "${line}")
    endforeach()
    set(version "${MAJOR_VERSION}.${MINOR_VERSION}.${BUILDNUMBER}")

    # The wrapper's code moved between the major versions; within JUCE 8 one patch serves.
    if(version VERSION_EQUAL 7.0.5)
        set(patch "${PROJECT_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-state-takes-held-back-values.patch")
    elseif(MAJOR_VERSION EQUAL 8)
        set(patch "${PROJECT_SOURCE_DIR}/cmake/patches/juce-8-vst3-state-takes-held-back-values.patch")
    else()
        message(FATAL_ERROR "No patch of the VST3 wrapper for JUCE ${version}: build with JUCE 7.0.5 or JUCE 8")
    endif()

    find_program(EMBERLUNE_PATCH patch REQUIRED)
    set(copy "${CMAKE_BINARY_DIR}/patched-juce")
    set(module "${modules}/juce_audio_plugin_client")
    file(GLOB_RECURSE module_files LIST_DIRECTORIES false "${module}/*")
    list(SORT module_files)

    # Made again only when the patch or the framework's module changes, so that a new
    # configure does not make the wrapper compile again.
    file(MD5 "${patch}" stamp)
    foreach(f ${module_files})
        file(MD5 "${f}" h)
        string(APPEND stamp "${h}")
    endforeach()
    string(MD5 stamp "${stamp}")
    set(stamp_file "${copy}/.stamp")
    set(old_stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" old_stamp)
    endif()

    if(NOT old_stamp STREQUAL stamp)
        file(REMOVE_RECURSE "${copy}")
        file(COPY "${module}" DESTINATION "${copy}")
        execute_process(COMMAND "${EMBERLUNE_PATCH}" -p1 --batch --forward --silent -i "${patch}"
                        WORKING_DIRECTORY "${copy}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${copy}")
            message(FATAL_ERROR "${patch} does not apply to JUCE ${version}'s plug-in client:\n${output}")
        endif()
        file(WRITE "${stamp_file}" "${stamp}")
    endif()

    # The framework's path may hold characters a regular expression would read (Debian's
    # source trees are called juce-8.0.6+ds-2), so it is compared as plain text.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    string(LENGTH "${module}/" prefix_length)
    set(patched_sources "")
    foreach(source ${sources})
        string(SUBSTRING "${source}" 0 ${prefix_length} prefix)
        if(prefix STREQUAL "${module}/")
            string(SUBSTRING "${source}" ${prefix_length} -1 rest)
            set(source "${copy}/juce_audio_plugin_client/${rest}")
        endif()
        list(APPEND patched_sources "${source}")
    endforeach()
    if(patched_sources STREQUAL sources)
        message(FATAL_ERROR "JUCE ${version}'s VST3 wrapper takes no source from ${module}: the patch would not be built")
    endif()
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${patched_sources})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
    message(STATUS "JUCE ${version}'s VST3 wrapper: patched with ${patch}")
endfunction()
