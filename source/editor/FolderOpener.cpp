#include "FolderOpener.h"

#include <cerrno>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/wait.h>
 #include <unistd.h>
#endif

juce::StringArray FolderOpener::commandFor (const juce::File& folder)
{
    return { "xdg-open", folder.getFullPathName() };
}

bool FolderOpener::open (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's own way (File::startAsProcess) hands the path to /bin/sh with only
    // its spaces escaped. The opener is started here from a child that leaves at once,
    // so it runs on without a thread of ours waiting for it and is never left a zombie.
    const auto command = commandFor (folder);
    std::vector<std::string> strings;
    for (const auto& part : command)
        strings.push_back (part.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        if (::fork() == 0)
        {
            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }
        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
   #else
    // Explorer and the Finder take the path as a path: no shell is involved.
    return folder.startAsProcess();
   #endif
}
