# The framework describes every LV2 plug-in as "a lv2:Plugin" only, so hosts file
# Emberlune under "Plugin" while the VST3 is "Fx|Reverb". Adds the reverb class to the
# plug-in's subject in the bundle's descriptions (the manifest and the plug-in's own).
#   cmake -DBUNDLE=path -DURI=plugin-uri -P Lv2PluginClass.cmake
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}" OR NOT URI)
    message(FATAL_ERROR "Lv2PluginClass: give the LV2 bundle (BUNDLE) and the plug-in's URI (URI)")
endif()

set(found FALSE)
foreach(name manifest.ttl dsp.ttl)
    set(ttl "${BUNDLE}/${name}")
    if(NOT EXISTS "${ttl}")
        continue()
    endif()
    file(READ "${ttl}" text)
    string(REGEX REPLACE "(<${URI}>\n([^\n]+\n)*)\ta lv2:Plugin ;" "\\1\ta lv2:Plugin, lv2:ReverbPlugin ;" patched "${text}")
    if(patched MATCHES "<${URI}>\n([^\n]+\n)*\ta lv2:Plugin, lv2:ReverbPlugin ;")
        set(found TRUE)
    endif()
    if(NOT patched STREQUAL text)
        file(WRITE "${ttl}" "${patched}")
    endif()
endforeach()

if(NOT found)
    message(FATAL_ERROR "Lv2PluginClass: no description in ${BUNDLE} names <${URI}> a lv2:Plugin")
endif()
