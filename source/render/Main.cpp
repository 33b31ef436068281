// emberlune-render: runs Emberlune's processor over audio files, offline.

#include "CommandLine.h"
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Exits with 0 on success, 2 for a command line that makes no sense and 1 when the render job
// fails.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseCommandLine (args);

    // Settled before JUCE's message machinery starts. The usage text goes to stderr here, so
    // stdout stays empty on an error.
    if (parsed.error.isNotEmpty())
    {
        std::cerr << "emberlune-render: error: " << parsed.error << "\n\n" << usageText();
        return 2;
    }

    // The processor's parameter state and the editor need JUCE's message machinery.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The modes that render nothing return from inside the switch; the other two leave it for the
    // job below.
    switch (parsed.options.mode)
    {
        case RenderOptions::Mode::help:
            std::cout << usageText();
            return 0;

        case RenderOptions::Mode::version:
            std::cout << "emberlune-render " << EMBERLUNE_VERSION << "\n";
            return 0;

        case RenderOptions::Mode::list:
            listParametersAndPresets (std::cout);
            return 0;

        case RenderOptions::Mode::render:
        case RenderOptions::Mode::demo:
            break;
    }

    return runRenderJob (parsed.options, std::cout, std::cerr);
}
