#include "ManualLocator.h"

namespace
{
const char* const relativePage = "share/doc/emberlune/manual/index.html";
}

juce::Array<juce::File> ManualLocator::candidates (const juce::File& module)
{
    juce::Array<juce::File> places;

   #if JUCE_WINDOWS
    // The installer's place for it, whichever drive Program Files is on.
    juce::ignoreUnused (module);
    places.add (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                    .getChildFile ("Tarnwick").getChildFile ("Emberlune").getChildFile ("Manual").getChildFile ("index.html"));
   #else
    // The prefix is the folder that holds "lib" (the plug-ins) or "bin" (the programs).
    for (auto folder = module.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
    {
        if (folder.getFileName() == "lib" || folder.getFileName() == "bin")
        {
            places.addIfNotAlreadyThere (folder.getParentDirectory().getChildFile (relativePage));
            break;
        }
    }
    for (const auto* prefix : { "/usr", "/usr/local" })
        places.addIfNotAlreadyThere (juce::File (prefix).getChildFile (relativePage));
   #endif

    return places;
}

juce::File ManualLocator::find (const juce::File& module)
{
    for (const auto& place : candidates (module))
        if (place.existsAsFile())
            return place;
    return {};
}
