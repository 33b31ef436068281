#include "FileOperations.h"

#include <filesystem>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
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
} // namespace

FileOperations::Problem FileOperations::createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return {};

    if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
        return created.failed() ? created.getErrorMessage() : juce::String();

    return {};
}

FileOperations::Problem FileOperations::writeReplacing (const juce::File& target, const juce::String& text)
{
    // The listing of a folder skips hidden files, so the file being written is never
    // taken for the one it is to replace.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".saving");

    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
            return out.getStatus().getErrorMessage();

        out.setPosition (0);
        out.truncate();

        if (! out.writeText (text, false, false, "\n"))
        {
            out.flush();
            temporary.deleteFile();
            return juce::String ("the file could not be written");
        }

        out.flush();
        if (out.getStatus().failed())
        {
            const auto why = out.getStatus().getErrorMessage();
            temporary.deleteFile();
            return why;
        }
    }

    syncToDisk (temporary);

    // rename(2) replaces the old file in one step; so does the Windows call behind it.
    if (auto problem = move (temporary, target))
    {
        temporary.deleteFile();
        return problem;
    }

    return {};
}

FileOperations::Problem FileOperations::move (const juce::File& source, const juce::File& target)
{
    std::error_code error;
    std::filesystem::rename (toPath (source), toPath (target), error);

    if (error)
        return juce::String (error.message());

    return {};
}

bool FileOperations::areDistinctFiles (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return ! std::filesystem::equivalent (toPath (a), toPath (b), error) && ! error;
}

bool FileOperations::isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (toPath (file), error);
}
