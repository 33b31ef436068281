/*
 * Turns the renderer's argument list into a ParsedCommandLine, and holds the help text and the
 * word matching behind "did you mean". Parsing has two stages: a loop gathers options and file
 * names in the order given, then come the checks that need the whole line, since a mode flag after
 * the file names still decides what they mean. The first problem ends parsing and comes back as
 * text in `error` beside half-filled options, so `error` has to be read first. Parameter IDs,
 * their values and preset names are passed on as text, not checked against the plug-in.
 */
#include "CommandLine.h"

#include <cstdlib>

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    // strtod leaves `end` at the first character it could not use. It points into `utf8`, so that
    // string has to stay alive until the comparison below.
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    // The number must reach the end of the text: "12 ms" stops after two characters and is
    // refused. The finite test turns away "inf", "nan" and overflow such as "1e999", which strtod
    // itself accepts.
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// The defaults and limits in this text are typed by hand. A change to those in RenderOptions or in
// parseCommandLine needs the same change here.
juce::String usageText()
{
    return "Usage:\n"
           "  emberlune-render IN OUT [options]   render an audio file through Emberlune\n"
           "  emberlune-render --demo OUT [options]   render a built-in demonstration signal\n"
           "  emberlune-render --list             list the parameters, the factory presets and yours\n"
           "  emberlune-render --version          show the version\n"
           "  emberlune-render --help             show this text\n"
           "\n"
           "Options:\n"
           "  --preset NAME        apply a factory preset, or one saved from the plug-in (case-insensitive)\n"
           "  --preset-file FILE   apply a preset file saved from the plug-in, from anywhere\n"
           "  --set ID=VALUE       set a parameter in its plain units, e.g. --set decay=3.5,\n"
           "                       a switch on or off, a note value by name: --set predelayNote=1/8D\n"
           "  --bpm N              the song's tempo, for a pre-delay in time with it (default 120)\n"
           "  --mix PERCENT        dry/wet mix, 0 to 100\n"
           "  --key FILE           duck under FILE (a sidechain key) instead of under the input\n"
           "  --tail auto|SECONDS  reverb tail appended after the input (auto: the plug-in's own)\n"
           "  --block N            block size in samples (default 512)\n"
           "  --float              write 32-bit float WAV instead of 24-bit integer\n"
           "  --force              overwrite OUT if it exists\n"
           "  --snapshot FILE.png  also render the editor, fed with the processed audio\n"
           "\n"
           "Reads WAV, AIFF and FLAC (mono or stereo); writes stereo WAV at the input's rate.\n"
           "\n"
           "The user's manual: /usr/share/doc/emberlune/manual/index.html\n"
           "(on Windows: C:\\Program Files\\Tarnwick\\Emberlune\\Manual\\index.html).\n";
}

juce::StringArray closestMatches (const juce::String& word, const juce::StringArray& candidates)
{
    // Edit distance, ignoring case: the fewest insertions, deletions and substitutions that turn a
    // into b. "dcay" to "decay" is 1.
    auto distance = [] (const juce::String& a, const juce::String& b)
    {
        const auto s = a.toLowerCase(), t = b.toLowerCase();
        // One row of the usual table is enough. Before the first letter of s is read, reaching the
        // first j letters of t costs j insertions.
        std::vector<int> row ((size_t) t.length() + 1);
        for (size_t j = 0; j < row.size(); ++j)
            row[j] = (int) j;

        for (int i = 1; i <= s.length(); ++i)
        {
            // `diagonal` keeps the previous row's value one column to the left, which the write to
            // row[j] would otherwise have destroyed by the next step.
            auto diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= t.length(); ++j)
            {
                const auto above = row[(size_t) j];
                row[(size_t) j] = std::min ({ row[(size_t) j] + 1, row[(size_t) j - 1] + 1,
                                              diagonal + (s[i - 1] == t[j - 1] ? 0 : 1) });
                diagonal = above;
            }
        }
        return row.back();
    };

    std::vector<std::pair<int, juce::String>> scored;
    for (const auto& c : candidates)
    {
        // A prefix either way counts as a perfect match. "pre" is 9 edits from "predelayNote",
        // whose limit is 4, so distance alone would drop it.
        const auto d = c.startsWithIgnoreCase (word) || word.startsWithIgnoreCase (c) ? 0 : distance (word, c);
        // The limit grows with the candidate's length: 2 edits for names of up to 8 letters, 4 for
        // one of 12.
        if (d <= std::max (2, c.length() / 3))
            scored.emplace_back (d, c);
    }

    // Stable, so candidates with equal distances stay in the caller's order.
    std::stable_sort (scored.begin(), scored.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray result;
    for (const auto& [d, c] : scored)
        result.add (c);
    return result;
}

ParsedCommandLine parseCommandLine (const juce::StringArray& args)
{
    ParsedCommandLine parsed;
    auto& o = parsed.options;
    juce::StringArray positional;

    // Returns a copy of `parsed` with the message set, so a check can end parsing in one
    // statement.
    auto fail = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Takes the next argument and moves the loop past it, so it may be called once per option.
        // The argument is taken even when it starts with a dash, which lets "--tail -1" reach the
        // range check and get its message.
        auto value = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (arg == "--help" || arg == "-h")
        {
            // Mode flags overwrite each other, so the last one on the line decides.
            o.mode = RenderOptions::Mode::help;
        }
        else if (arg == "--version")
        {
            o.mode = RenderOptions::Mode::version;
        }
        else if (arg == "--list")
        {
            o.mode = RenderOptions::Mode::list;
        }
        else if (arg == "--demo")
        {
            o.mode = RenderOptions::Mode::demo;
        }
        else if (arg == "--float")
        {
            o.floatOutput = true;
        }
        else if (arg == "--force")
        {
            o.force = true;
        }
        else if (arg == "--preset" || arg == "--preset-file" || arg == "--set" || arg == "--mix" || arg == "--tail"
                 || arg == "--block" || arg == "--snapshot" || arg == "--key" || arg == "--bpm")
        {
            const auto v = value();
            if (! v.has_value())
                return fail (arg + " needs a value");

            if (arg == "--preset")
            {
                o.presetName = *v;
            }
            else if (arg == "--preset-file")
            {
                o.presetFile = *v;
            }
            else if (arg == "--set")
            {
                // Splits at the first "=", so "a=b=c" gives the ID "a" and the value "b=c".
                // Without an "=" the whole text would come back as the ID, hence the separate test
                // below.
                const auto id = v->upToFirstOccurrenceOf ("=", false, false).trim();
                if (! v->contains ("=") || id.isEmpty())
                    return fail ("--set expects ID=VALUE, got '" + *v + "'");
                o.settings.emplace_back (id, v->fromFirstOccurrenceOf ("=", false, false).trim());
            }
            else if (arg == "--key")
            {
                o.keyPath = *v;
            }
            else if (arg == "--mix")
            {
                // Shares the list with --set and keeps its place in it, so whichever of "--mix 30"
                // and "--set mix=50" comes later wins.
                o.settings.emplace_back ("mix", v->trim());
            }
            else if (arg == "--tail")
            {
                if (v->equalsIgnoreCase ("auto"))
                {
                    // Undoes an earlier "--tail 3" on the same line. An empty value differs from
                    // 0, which asks for no tail.
                    o.tailSeconds.reset();
                }
                else
                {
                    const auto seconds = parseNumber (*v);
                    if (! seconds.has_value() || *seconds < 0.0)
                        return fail ("--tail expects 'auto' or a number of seconds (0 or more), got '" + *v + "'");
                    o.tailSeconds = *seconds;
                }
            }
            else if (arg == "--bpm")
            {
                const auto bpm = parseNumber (*v);
                if (! bpm.has_value() || *bpm < 1.0 || *bpm > 1000.0)
                    return fail ("--bpm expects a tempo in beats per minute, from 1 to 1000, got '" + *v + "'");
                o.bpm = *bpm;
            }
            else if (arg == "--block")
            {
                const auto n = parseNumber (*v);
                // The range is tested before the cast to int, so the cast is exact. "1e3" passes
                // as 1000, "512.5" does not.
                if (! n.has_value() || *n < 1.0 || *n > 65536.0 || *n != std::floor (*n))
                    return fail ("--block expects a whole number of samples from 1 to 65536, got '" + *v + "'");
                o.blockSize = (int) *n;
            }
            else
            {
                o.snapshotPath = *v;
            }
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            return fail ("unknown option '" + arg + "' (see --help)");
        }
        else
        {
            // A lone "-" also lands here and is treated as a file name.
            positional.add (arg);
        }
    }

    // Runs after the loop, so "OUT --demo" works as well as "--demo OUT". Help, list and version
    // ignore file names.
    switch (o.mode)
    {
        case RenderOptions::Mode::help:
        case RenderOptions::Mode::list:
        case RenderOptions::Mode::version:
            break;

        case RenderOptions::Mode::demo:
            if (positional.size() != 1)
                return fail ("--demo expects one output file: emberlune-render --demo OUT");
            o.outputPath = positional[0];
            break;

        case RenderOptions::Mode::render:
            if (positional.isEmpty())
                return fail ("no input file given (or use --demo OUT); see --help");
            if (positional.size() != 2)
                return fail ("expected an input and an output file, got " + juce::String (positional.size()) + " file names");
            o.inputPath = positional[0];
            o.outputPath = positional[1];
            break;
    }

    if (o.presetName.isNotEmpty() && o.presetFile.isNotEmpty())
        return fail ("--preset and --preset-file each choose a preset; give one of them");

    if (o.snapshotPath.isNotEmpty() && ! o.snapshotPath.endsWithIgnoreCase (".png"))
        return fail ("--snapshot writes a PNG file; give it a name ending in .png");

    return parsed;
}
