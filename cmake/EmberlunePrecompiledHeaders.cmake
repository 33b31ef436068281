# Every source of ours starts by reading JUCE's module headers, which takes most of its
# compile time: a precompiled header per target reads them once. JUCE's own module
# sources, compiled into the plug-in's shared code, configure those headers before they
# include them (native headers, Objective-C helpers), so they never see it.
# Our patched copies of modules (cmake/JucePatches.cmake) likewise.
file(GLOB emberlune_juce_module_sources
    "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c" "${JUCE_MODULES_DIR}/*/*.mm"
    "${CMAKE_BINARY_DIR}/patched-juce/*/*.cpp" "${CMAKE_BINARY_DIR}/patched-juce/*/*.mm")
set_source_files_properties(${emberlune_juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# The JUCE headers our code includes (the modules they need come with them), and for
# test programs GoogleTest's.
set(EMBERLUNE_PRECOMPILED_JUCE <juce_audio_processors/juce_audio_processors.h> <juce_dsp/juce_dsp.h>)

function(emberlune_precompile target)
    target_precompile_headers(${target} PRIVATE ${EMBERLUNE_PRECOMPILED_JUCE} ${ARGN})
endfunction()
