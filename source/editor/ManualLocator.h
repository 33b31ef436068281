#pragma once

#include <juce_core/juce_core.h>

/** Where the installed copy of the user's manual is: the packages put it beside the
    plug-in's own installation, under share/doc/emberlune/manual on Linux and in
    Program Files\Tarnwick\Emberlune\Manual on Windows. */
namespace ManualLocator
{
/** The places looked in, first to last, for a program or plug-in module at `module`:
    the prefix it was installed under (PREFIX/lib/vst3/..., PREFIX/lib/lv2/...,
    PREFIX/bin/...), then the system's usual ones. */
juce::Array<juce::File> candidates (const juce::File& module);

/** The first candidate that exists, or a File() when there is none. */
juce::File find (const juce::File& module);
} // namespace ManualLocator
