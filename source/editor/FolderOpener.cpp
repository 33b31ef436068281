#include "FolderOpener.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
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
    // Everything is made ready before the fork: the children only call what is safe
    // there.
    const auto command = commandFor (folder);
    std::vector<std::string> strings;
    for (const auto& part : command)
        strings.push_back (part.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // The opener's start is reported through a pipe that closes as it runs: an error
    // number comes down it only when it could not be run.
    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto openFiles = (int) std::clamp (::sysconf (_SC_OPEN_MAX), 1024L, 65536L);

    const auto child = ::fork();
    if (child < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }

    if (child == 0)
    {
        if (::fork() == 0)
        {
            // The host's signal handling and open files are its own, not the opener's.
            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            for (int sig = 1; sig < NSIG; ++sig)
                ::signal (sig, SIG_DFL);

            for (int fd = 3; fd < openFiles; ++fd)
                if (fd != report[1])
                    ::close (fd);

            ::execvp (argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
            ::_exit (127);
        }
        ::_exit (0);
    }

    ::close (report[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    int error = 0;
    ssize_t got = 0;
    while ((got = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR) {}
    ::close (report[0]);

    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
   #else
    // Explorer and the Finder take the path as a path: no shell is involved.
    return folder.startAsProcess();
   #endif
}
