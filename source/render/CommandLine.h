#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** What the user asked emberlune-render to do. */
struct RenderOptions
{
    enum class Mode { render, demo, list, help, version };

    Mode mode = Mode::render;
    juce::String inputPath, outputPath;
    juce::String keyPath; // empty: the ducking follows the input
    juce::String presetName; // a factory preset's, or one of the user's
    juce::String presetFile; // a preset file from anywhere
    /** (parameter ID, value text) in the order given; --mix is the last. */
    std::vector<std::pair<juce::String, juce::String>> settings;
    std::optional<double> tailSeconds; // empty: the plug-in's own tail length
    int blockSize = 512;
    double bpm = 120.0; // the song's tempo, for a predelay in time with it
    bool floatOutput = false;
    bool force = false;
    juce::String snapshotPath;
};

struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error; // empty when the command line made sense
};

/** Reads the arguments (without the program name). */
ParsedCommandLine parseCommandLine (const juce::StringArray& args);

juce::String usageText();

/** The candidates closest to a mistyped word, best first, for "did you mean". */
juce::StringArray closestMatches (const juce::String& word, const juce::StringArray& candidates);

/** Reads a plain number that fills the whole text ("12", "-3.5", "1e3"). */
std::optional<double> parseNumber (const juce::String& text);
