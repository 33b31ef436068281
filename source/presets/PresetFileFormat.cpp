#include "PresetFileFormat.h"

#include "FactoryPresets.h"
#include "FileOperations.h"

#include "processor/NoteValue.h"
#include "processor/ParamIDs.h"
#include "text/Quoted.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr const char* pluginName = "Emberlune";

/** The sound parameters a preset holds, in the order presets apply and compare them. */
std::vector<juce::String> soundParameterIds()
{
    std::vector<juce::String> ids;
    for (const auto& [id, value] : FactoryPreset {}.values())
        ids.emplace_back (id);
    ids.emplace_back (ParamIDs::predelaySync);
    ids.emplace_back (ParamIDs::predelayNote);
    return ids;
}

/** What a file from before the pre-delay could follow the tempo means: no sync, and
    the note the choice starts at. */
const std::pair<const char*, float> valuesBeforeSync[] {
    { ParamIDs::predelaySync, 0.0f },
    { ParamIDs::predelayNote, (float) NoteValue::defaultIndex },
};

/** Fixed-point text of a float with at most `decimals` places, trailing zeros dropped
    ("30", "0.5"), whatever locale the host has set: to_chars never looks at one. With
    no limit, the shortest text that reads back as the same float. */
juce::String formatFixed (float value, int decimals = -1)
{
    char buffer[64] {};
    const auto result = decimals < 0
                            ? std::to_chars (std::begin (buffer), std::end (buffer) - 1, value, std::chars_format::fixed)
                            : std::to_chars (std::begin (buffer), std::end (buffer) - 1, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";

    auto text = juce::String (buffer, (size_t) (result.ptr - buffer));
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

/** What a parameter holds once a preset sets it to `value` as applyUserPreset does: the
    parameter takes the normalised value, and the state's copy is made from the
    parameter's normalised value in turn. */
float heldAfterLoading (const juce::RangedAudioParameter& parameter, float value)
{
    const auto plain = parameter.convertFrom0to1 (parameter.convertTo0to1 (value));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));
}

/** A value as a person reads it, in as few decimals as give back the very value held
    once the file is loaded again ("30", not "30.000002", where both load as the same
    float); read the way the loader reads it, by the JSON parser. */
juce::String formatValue (const juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
    {
        for (int decimals = 0; decimals <= 6; ++decimals)
        {
            const auto text = formatFixed (value, decimals);
            // The parser takes objects and arrays only.
            const auto read = (float) (double) juce::JSON::parse ("[" + text + "]")[0];
            if (heldAfterLoading (*parameter, read) == value)
                return text;
        }
    }

    return formatFixed (value);
}

/** What no preset file holds and the framework's JSON parser cannot take safely, before
    it is handed to it: nesting deeper than a preset's (the parser recurses once per
    level and could run out of stack), and numbers longer than any preset's (it gathers
    a number's whole part, and on some systems its exponent, in an integer, which would
    overflow). Empty when neither. */
juce::String findUnparsable (const juce::String& text)
{
    constexpr int maxNesting = 16, maxWholeDigits = 18, maxExponentDigits = 4, maxDigits = 40;
    enum class Part { none, whole, fraction, exponent };

    int depth = 0, digits = 0, partDigits = 0;
    auto part = Part::none;
    bool inString = false, escaped = false;

    for (auto c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (part == Part::none)
            {
                part = Part::whole;
                digits = partDigits = 0;
            }

            ++digits;
            ++partDigits;
            if (digits > maxDigits || (part == Part::whole && partDigits > maxWholeDigits)
                || (part == Part::exponent && partDigits > maxExponentDigits))
                return "it holds a number too long";
            continue;
        }

        if (part != Part::none && c == '.')
        {
            part = Part::fraction;
            partDigits = 0;
            continue;
        }

        if (part != Part::none && (c == 'e' || c == 'E'))
        {
            part = Part::exponent;
            partDigits = 0;
            continue;
        }

        if (part == Part::exponent && partDigits == 0 && (c == '+' || c == '-'))
            continue;

        part = Part::none;

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return "it nests too deep";
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return {};
}

UserPreset unusable (UserPreset preset, const juce::String& problem)
{
    preset.values.clear();
    preset.problem = problem;
    return preset;
}
} // namespace

UserPreset PresetFileFormat::read (const juce::File& file)
{
    UserPreset preset;
    preset.file = file;
    preset.name = file.getFileNameWithoutExtension();

    if (file.isDirectory())
        return unusable (preset, "it is a folder, not a preset file");

    if (file.isSymbolicLink() && ! file.exists())
        return unusable (preset, "it is a link to a file that is not there");

    if (! file.existsAsFile())
        return unusable (preset, "there is no such file");

    // A pipe would block the opening, and a device (a link to /dev/zero) never ends.
    if (! FileOperations::isRegularFile (file))
        return unusable (preset, "it is not a regular file");

    if (file.getSize() > maxFileSize)
        return unusable (preset, "the file is too large to be a preset");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return unusable (preset, "the file cannot be read (" + in.getStatus().getErrorMessage() + ")");

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maxFileSize + 1);
    if ((juce::int64) bytes.getSize() > maxFileSize)
        return unusable (preset, "the file is too large to be a preset");

    return parse (preset.name, bytes.getData(), bytes.getSize(), file);
}

UserPreset PresetFileFormat::parse (const juce::String& name, const void* data, size_t size, const juce::File& file)
{
    UserPreset preset;
    preset.file = file;
    preset.name = name;

    // Text has no NUL bytes, and ours is UTF-8.
    const auto* text8 = static_cast<const char*> (data);
    const auto length = (int) std::min (size, (size_t) maxFileSize + 1);
    if (length > 0 && (std::memchr (text8, 0, (size_t) length) != nullptr || ! juce::CharPointer_UTF8::isValidString (text8, length)))
        return unusable (preset, "the file is not text, so not a preset");

    const auto text = juce::String::fromUTF8 (text8, length);

    if (text.trim().isEmpty())
        return unusable (preset, "the file is empty");

    if (const auto problem = findUnparsable (text); problem.isNotEmpty())
        return unusable (preset, "the file is not a preset (" + problem + ")");

    juce::var root;
    if (const auto parsed = juce::JSON::parse (text, root); parsed.failed())
        return unusable (preset, "the file is damaged or cut short (" + parsed.getErrorMessage() + ")");

    if (! root.isObject())
        return unusable (preset, "the file is not an Emberlune preset");

    const auto owner = root.getProperty ("plugin", {});
    if (! owner.isString() || owner.toString() != pluginName)
        return unusable (preset, owner.isString() && owner.toString().isNotEmpty()
                                     ? "the file is a preset for " + quoted (owner.toString()) + ", not Emberlune"
                                     : juce::String ("the file is not an Emberlune preset"));

    const auto parameters = root.getProperty ("parameters", {});
    if (! parameters.isObject())
        return unusable (preset, "the file holds no parameters");

    // Parameters this version does not know (a newer one may write more) are passed
    // over; the mix and the ducking switch are never part of a preset.
    for (const auto& id : soundParameterIds())
    {
        if (! parameters.hasProperty (id))
            continue;

        const auto value = parameters.getProperty (id, {});
        const auto isNumber = value.isInt() || value.isInt64() || value.isDouble();

        if (! isNumber || ! std::isfinite ((double) value))
            return unusable (preset, "the value of " + id + " is not a number");

        // Far outside every range, and still a float: the parameter limits it.
        const auto limited = juce::jlimit (-1.0e9, 1.0e9, (double) value);
        preset.values.emplace_back (id, (float) limited);
    }

    if (preset.values.empty())
        return unusable (preset, "the file holds none of Emberlune's settings");

    for (const auto& [id, value] : valuesBeforeSync)
        if (! parameters.hasProperty (id))
            preset.values.emplace_back (id, value);

    return preset;
}

juce::String PresetFileFormat::toText (juce::AudioProcessorValueTreeState& state)
{
    juce::StringArray lines;
    lines.add ("{");
    lines.add ("  \"plugin\": \"" + juce::String (pluginName) + "\",");
    lines.add ("  \"version\": \"" EMBERLUNE_VERSION "\",");
    lines.add ("  \"parameters\": {");

    juce::StringArray entries;
    for (const auto& id : soundParameterIds())
        if (const auto* value = state.getRawParameterValue (id))
            entries.add ("    \"" + id + "\": " + formatValue (state.getParameter (id), value->load()));

    lines.add (entries.joinIntoString (",\n"));
    lines.add ("  }");
    lines.add ("}");
    return lines.joinIntoString ("\n") + "\n";
}
