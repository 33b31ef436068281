#include "UserPresetStore.h"

#include "FactoryPresets.h"
#include "NoteValue.h"
#include "ParamIDs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <iterator>
#include <filesystem>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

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

juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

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

std::filesystem::path toPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

/** Pushes a written file to the disk before it replaces the old one, so that a power cut
    right after the rename cannot leave an empty preset behind. */
void syncToDisk (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
   #else
    juce::ignoreUnused (file);
   #endif
}

/** The name as the list sorts it: accented Latin letters beside their plain ones
    ("Élan" among the E's), which a plain comparison of code points would put first. */
juce::String sortKey (const juce::String& name)
{
    // U+00C0 to U+00FF, letter by letter.
    static constexpr const char* latin1 = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

    juce::String key;
    for (auto c : name)
        key += (c >= 0xc0 && c <= 0xff) ? (juce::juce_wchar) latin1[c - 0xc0] : c;
    return key;
}

UserPreset unusable (UserPreset preset, const juce::String& problem)
{
    preset.values.clear();
    preset.problem = problem;
    return preset;
}
} // namespace

juce::File UserPresetStore::defaultFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // XDG: a relative XDG_DATA_HOME is to be ignored.
    juce::File base;
    const auto* variable = std::getenv ("XDG_DATA_HOME");
    const auto dataHome = variable != nullptr ? juce::String::fromUTF8 (variable) : juce::String();
    if (juce::File::isAbsolutePath (dataHome))
        base = juce::File (dataHome);
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #elif JUCE_MAC
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #else
    // %APPDATA%
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif

    return base.getChildFile ("Tarnwick").getChildFile ("Emberlune").getChildFile ("Presets");
}

UserPresetStore::UserPresetStore (juce::File folderToUse) : folder (std::move (folderToUse)) {}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    return folder.getChildFile (name + fileExtension);
}

void UserPresetStore::rescan()
{
    presets.clear();

    if (! folder.isDirectory())
        return;

    // Hidden files are left out: a save in progress (or cut short) writes to one.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + fileExtension,
                                                            juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        if (file.getFileName().startsWithChar ('.'))
            continue;

        presets.push_back (readFile (file));
    }

    std::sort (presets.begin(), presets.end(), [] (const UserPreset& a, const UserPreset& b)
    {
        const auto order = sortKey (a.name).compareNatural (sortKey (b.name), false);
        return order != 0 ? order < 0 : a.name < b.name;
    });
}

const UserPreset* UserPresetStore::find (const juce::String& name) const
{
    const auto wanted = name.trim();

    for (const auto& preset : presets)
        if (preset.name == wanted)
            return &preset;

    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (wanted))
            return &preset;

    return nullptr;
}

juce::String UserPresetStore::checkName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Please give the preset a name.";

    if (name != name.trim())
        return "A preset name cannot begin or end with a space.";

    // Characters for the user; bytes for the file system, which allows 255 in a name
    // (the save's hidden file adds to the preset's own).
    if (name.length() > maxNameLength || name.getNumBytesAsUTF8() > 200)
        return "A preset name can be at most " + juce::String (maxNameLength) + " characters long.";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain / or \\.";

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A preset name cannot contain control characters.";

    if (name.containsAnyOf (":*?\"<>|"))
        return "A preset name cannot contain any of : * ? \" < > |";

    if (name.startsWithChar ('.'))
        return "A preset name cannot begin with a dot.";

    if (name.endsWithChar ('.'))
        return "A preset name cannot end with a dot.";

    // Names Windows keeps for devices, with or without an extension, in any letter case.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                              "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                              "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    if (reserved.contains (stem))
        return quoted (name) + " is a name Windows keeps for devices; please choose another.";

    for (const auto& factory : getFactoryPresets())
        if (name.equalsIgnoreCase (factory.name))
            return quoted (factory.name) + " is a factory preset; please choose another name.";

    return {};
}

UserPresetStore::Result UserPresetStore::ensureFolder() const
{
    if (folder.isDirectory())
        return { Outcome::done, {} };

    if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
        return { Outcome::failed, "The preset folder " + folder.getFullPathName() + " cannot be created"
                                      + (created.failed() ? ": " + created.getErrorMessage() : juce::String (".")) };

    return { Outcome::done, {} };
}

UserPresetStore::Result UserPresetStore::writeReplacing (const juce::File& target, const juce::String& text)
{
    const auto folderName = target.getParentDirectory().getFullPathName();
    const auto cannotWrite = [&] (const juce::String& why)
    {
        return Result { Outcome::failed, "The preset cannot be saved: the folder " + folderName
                                             + " cannot be written (" + why + ")." };
    };

    // The new text goes to a hidden file beside the preset, which the listing skips, and
    // is renamed over the preset only once it is whole.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".saving");

    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
            return cannotWrite (out.getStatus().getErrorMessage());

        out.setPosition (0);
        out.truncate();

        if (! out.writeText (text, false, false, "\n"))
        {
            out.flush();
            temporary.deleteFile();
            return cannotWrite ("the file could not be written");
        }

        out.flush();
        if (out.getStatus().failed())
        {
            const auto why = out.getStatus().getErrorMessage();
            temporary.deleteFile();
            return cannotWrite (why);
        }
    }

    syncToDisk (temporary);

    // rename(2) replaces the old file in one step; so does the Windows call behind it.
    std::error_code error;
    std::filesystem::rename (toPath (temporary), toPath (target), error);

    if (error)
    {
        temporary.deleteFile();
        return cannotWrite (error.message());
    }

    return { Outcome::done, {} };
}

UserPresetStore::Result UserPresetStore::save (const juce::String& rawName, juce::AudioProcessorValueTreeState& state,
                                               bool replaceExisting)
{
    const auto name = rawName.trim();

    if (const auto problem = checkName (name); problem.isNotEmpty())
        return { Outcome::nameRefused, problem };

    rescan();
    const auto* existing = find (name);

    if (existing != nullptr && ! replaceExisting)
        return { Outcome::exists, "A preset named " + quoted (existing->name) + " exists already." };

    if (auto folderReady = ensureFolder(); ! folderReady.ok())
        return folderReady;

    const auto target = fileFor (name);
    auto result = writeReplacing (target, toText (state));

    // Replacing "plate" with "Plate" on a file system that tells them apart: the old file
    // goes once the new one is whole.
    if (result.ok() && existing != nullptr && existing->file != target && existing->file.existsAsFile())
    {
        // On a file system that does not tell letter cases apart the two names are one
        // file, which the new text has just replaced.
        std::error_code error;
        if (! std::filesystem::equivalent (toPath (existing->file), toPath (target), error) && ! error)
            existing->file.deleteFile();
    }

    rescan();
    return result;
}

UserPresetStore::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& rawNewName)
{
    const auto newName = rawNewName.trim();

    rescan();
    const auto* existing = find (oldName);

    if (existing == nullptr)
        return { Outcome::notFound, "There is no preset named " + quoted (oldName.trim()) + " any more." };

    if (const auto problem = checkName (newName); problem.isNotEmpty())
        return { Outcome::nameRefused, problem };

    if (newName == existing->name)
        return { Outcome::done, {} };

    if (const auto* clash = find (newName); clash != nullptr && clash != existing)
        return { Outcome::exists, "A preset named " + quoted (clash->name) + " exists already." };

    // The file moves as it is, unread: a rename keeps what the file holds, even a part
    // that a newer version wrote.
    const auto source = existing->file;
    const auto target = fileFor (newName);
    std::error_code error;
    std::filesystem::rename (toPath (source), toPath (target), error);

    rescan();

    if (error)
        return { Outcome::failed, "The preset cannot be renamed: " + juce::String (error.message()) + "." };

    return { Outcome::done, {} };
}

UserPresetStore::Result UserPresetStore::remove (const juce::String& name)
{
    rescan();
    const auto* existing = find (name);

    if (existing == nullptr)
        return { Outcome::notFound, "There is no preset named " + quoted (name.trim()) + " any more." };

    const auto file = existing->file;
    const auto deleted = file.deleteFile();
    rescan();

    if (! deleted)
        return { Outcome::failed, "The preset cannot be deleted: " + file.getFullPathName() + " cannot be removed." };

    return { Outcome::done, {} };
}

UserPreset UserPresetStore::readFile (const juce::File& file)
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
    std::error_code error;
    if (! std::filesystem::is_regular_file (toPath (file), error))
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

UserPreset UserPresetStore::parse (const juce::String& name, const void* data, size_t size, const juce::File& file)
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

juce::String UserPresetStore::toText (juce::AudioProcessorValueTreeState& state)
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

void applyUserPreset (juce::AudioProcessorValueTreeState& state, const UserPreset& preset)
{
    if (! preset.isUsable())
        return;

    for (const auto& [id, value] : preset.values)
    {
        if (auto* param = state.getParameter (id))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 (value));
            param->endChangeGesture();
        }
    }
}

bool userPresetMatches (juce::AudioProcessorValueTreeState& state, const UserPreset& preset)
{
    if (! preset.isUsable())
        return false;

    // With the sync off, the note is not heard: a preset is the same sound whatever it is.
    const auto syncOff = std::any_of (preset.values.begin(), preset.values.end(), [] (const auto& entry)
    {
        return entry.first == ParamIDs::predelaySync && entry.second < 0.5f;
    });

    for (const auto& [id, value] : preset.values)
        if (! (syncOff && id == ParamIDs::predelayNote) && ! parameterMatchesValue (state, id, value))
            return false;

    return true;
}
