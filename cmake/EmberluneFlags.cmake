# Flags every target of ours shares. The audio path is specified in single precision
# with a fixed order of operations, so the compiler may neither reassociate nor fuse
# multiply-adds: the same input must give the same samples on every machine.
add_library(emberlune_flags INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(emberlune_flags INTERFACE -ffp-contract=off -fno-fast-math)
elseif(MSVC)
    target_compile_options(emberlune_flags INTERFACE /fp:precise)
endif()

# Collects the JUCE modules a target reaches through its link libraries, so that code
# compiled outside the plug-in's own target (tests, tools) sees the same module macros
# as the plug-in's shared code it links against.
function(emberlune_collect_juce_modules out_var)
    set(pending ${ARGN})
    set(found)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^juce::" "" name "${item}")
        if(NOT name MATCHES "^juce_" OR name IN_LIST found OR NOT TARGET juce::${name})
            continue()
        endif()
        list(APPEND found ${name})
        get_target_property(deps juce::${name} INTERFACE_LINK_LIBRARIES)
        if(deps)
            list(APPEND pending ${deps})
        endif()
    endwhile()
    set(${out_var} ${found} PARENT_SCOPE)
endfunction()
