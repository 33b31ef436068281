# Our fixes to the framework, kept as patch files in cmake/patches/ and applied to copies
# of the framework's modules in the build folder (build/patched-juce/); the framework
# itself (Debian's package, or a JUCE source tree) is never touched. Each patch names the
# fault it mends, and a test shows the fault. A patch is named after the JUCE version it
# applies to (juce-7.0.5-*.patch, or juce-8-*.patch for every JUCE 8) and the module it
# changes, as its paths say.
#
#   emberlune_patch_juce()   after JUCE is found, before any target that uses it
function(emberlune_patch_juce)
    get_target_property(modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
    foreach(part MAJOR_VERSION MINOR_VERSION BUILDNUMBER)
        file(STRINGS "${modules}/juce_core/system/juce_StandardHeader.h" line
             REGEX "^ *#define JUCE_${part} +[0-9]+")
        string(REGEX REPLACE ".*JUCE_${part} +([0-9]+).*" "\\1" ${part} "${line}")
    endforeach()
    set(version "${MAJOR_VERSION}.${MINOR_VERSION}.${BUILDNUMBER}")

    # The framework's code moved between the major versions; within JUCE 8 one patch
    # serves.
    if(version VERSION_EQUAL 7.0.5)
        set(prefix "juce-7.0.5-")
    elseif(MAJOR_VERSION EQUAL 8)
        set(prefix "juce-8-")
    else()
        message(FATAL_ERROR "No patches of ours for JUCE ${version}: build with JUCE 7.0.5 or JUCE 8")
    endif()

    # The module each patch changes, and the targets that compile its sources.
    #   module                    targets
    set(patched_modules juce_audio_plugin_client juce_gui_basics)
    set(juce_audio_plugin_client_targets juce_audio_plugin_client_VST3)
    set(juce_gui_basics_targets juce_gui_basics)

    find_program(EMBERLUNE_PATCH patch REQUIRED)
    set(copies "${CMAKE_BINARY_DIR}/patched-juce")

    foreach(module ${patched_modules})
        file(GLOB patches "${PROJECT_SOURCE_DIR}/cmake/patches/${prefix}${module}-*.patch")
        list(SORT patches)
        if(NOT patches)
            continue()
        endif()

        set(original "${modules}/${module}")
        set(copy "${copies}/${module}")

        # Made again only when a patch or the framework's module changes, so that a new
        # configure does not make the module compile again.
        set(stamp "")
        file(GLOB_RECURSE module_files LIST_DIRECTORIES false "${original}/*")
        list(SORT module_files)
        foreach(f ${patches} ${module_files})
            file(MD5 "${f}" h)
            string(APPEND stamp "${h}")
        endforeach()
        string(MD5 stamp "${stamp}")
        set(old_stamp "")
        if(EXISTS "${copy}.stamp")
            file(READ "${copy}.stamp" old_stamp)
        endif()

        if(NOT old_stamp STREQUAL stamp)
            file(REMOVE_RECURSE "${copy}" "${copy}.stamp")
            file(COPY "${original}" DESTINATION "${copies}")
            foreach(patch ${patches})
                execute_process(COMMAND "${EMBERLUNE_PATCH}" -p1 --batch --forward --silent -i "${patch}"
                                WORKING_DIRECTORY "${copies}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
                if(NOT result EQUAL 0)
                    file(REMOVE_RECURSE "${copy}")
                    message(FATAL_ERROR "${patch} does not apply to JUCE ${version}'s ${module}:\n${output}")
                endif()
            endforeach()
            file(WRITE "${copy}.stamp" "${stamp}")
        endif()

        # The framework's path may hold characters a regular expression would read
        # (Debian's source trees are called juce-8.0.6+ds-2), so it is compared as text.
        string(LENGTH "${original}/" prefix_length)
        foreach(target ${${module}_targets})
            if(NOT TARGET ${target})
                continue()
            endif()
            get_target_property(sources ${target} INTERFACE_SOURCES)
            set(patched_sources "")
            foreach(source ${sources})
                string(SUBSTRING "${source}" 0 ${prefix_length} start)
                if(start STREQUAL "${original}/")
                    string(SUBSTRING "${source}" ${prefix_length} -1 rest)
                    set(source "${copy}/${rest}")
                endif()
                list(APPEND patched_sources "${source}")
            endforeach()
            if(patched_sources STREQUAL sources)
                message(FATAL_ERROR "JUCE ${version}'s ${target} compiles no source from ${original}: the patches would not be built")
            endif()
            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${patched_sources})
        endforeach()

        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
        foreach(patch ${patches})
            get_filename_component(name "${patch}" NAME)
            message(STATUS "JUCE ${version}'s ${module}: patched with ${name}")
        endforeach()
    endforeach()
endfunction()
