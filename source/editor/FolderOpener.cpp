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

FolderOpener::Started::Started (int resultPipe, std::function<void()> failed)
    : pipe (resultPipe), onFailure (std::move (failed))
{
    if (pipe >= 0)
        startTimer (100);
}

FolderOpener::Started::~Started()
{
    finish();
}

void FolderOpener::Started::finish()
{
    stopTimer();
   #if JUCE_LINUX || JUCE_BSD
    if (pipe >= 0)
        ::close (pipe);
   #endif
    pipe = -1;
}

void FolderOpener::Started::timerCallback()
{
   #if JUCE_LINUX || JUCE_BSD
    // The watcher writes one byte, 1 for a failure and 0 otherwise, or dies without a
    // word (the pipe then reads as closed).
    char verdict = 0;
    const auto got = ::read (pipe, &verdict, 1);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
    {
        elapsedMs += getTimerInterval();
        if (elapsedMs > watchMs + 2000)
            finish();
        return;
    }

    const auto failed = got == 1 && verdict == 1;
    finish();
    if (failed && onFailure != nullptr)
        onFailure();
   #endif
}

std::unique_ptr<FolderOpener::Started> FolderOpener::open (const juce::File& folder, std::function<void()> failed)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's own way (File::startAsProcess) hands the path to /bin/sh with only
    // its spaces escaped. The opener is started here from a child that leaves at once,
    // so that no thread of ours waits for it and nothing is left a zombie; the child's
    // own child watches the opener for a few seconds and says whether it failed.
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
    // number comes down it only when it could not be run. Its end is reported through
    // another, which the editor reads without waiting.
    int report[2], result[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return nullptr;
    if (::pipe2 (result, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return nullptr;
    }

    const auto openFiles = (int) std::clamp (::sysconf (_SC_OPEN_MAX), 1024L, 65536L);
    const auto watchSteps = Started::watchMs / 20;

    const auto child = ::fork();
    if (child < 0)
    {
        for (auto fd : { report[0], report[1], result[0], result[1] })
            ::close (fd);
        return nullptr;
    }

    if (child == 0)
    {
        if (::fork() == 0)
        {
            // The host's signal handling and open files are its own, neither the watcher's
            // nor the opener's: the watcher holds only its ends of the two pipes, and a
            // result nobody reads any more is dropped, not a signal.
            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            for (int sig = 1; sig < NSIG; ++sig)
                ::signal (sig, SIG_DFL);
            ::signal (SIGPIPE, SIG_IGN);

            for (int fd = 3; fd < openFiles; ++fd)
                if (fd != report[1] && fd != result[1])
                    ::close (fd);

            const auto opener = ::fork();
            if (opener == 0)
            {
                ::signal (SIGPIPE, SIG_DFL);
                ::close (result[1]);
                ::execvp (argv[0], argv.data());
                const int error = errno;
                [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
                ::_exit (127);
            }
            ::close (report[1]);

            char verdict = 0;
            if (opener > 0)
            {
                const struct timespec step { 0, 20 * 1000 * 1000 };
                for (int i = 0; i < watchSteps; ++i)
                {
                    int status = 0;
                    const auto ended = ::waitpid (opener, &status, WNOHANG);
                    if (ended == opener)
                    {
                        // It could not be run at all (127), which the report says, or
                        // it ran and failed.
                        verdict = (WIFEXITED (status) && WEXITSTATUS (status) != 0 && WEXITSTATUS (status) != 127)
                                  || WIFSIGNALED (status) ? 1 : 0;
                        break;
                    }
                    if (ended < 0 && errno != EINTR)
                        break;
                    ::nanosleep (&step, nullptr);
                }
            }
            [[maybe_unused]] const auto written = ::write (result[1], &verdict, 1);
            ::_exit (0);
        }
        ::_exit (0);
    }

    ::close (report[1]);
    ::close (result[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    int error = 0;
    ssize_t got = 0;
    while ((got = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR) {}
    ::close (report[0]);

    if (! (WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0))
    {
        ::close (result[0]);
        return nullptr;
    }
    return std::make_unique<Started> (result[0], std::move (failed));
   #else
    // Explorer and the Finder take the path as a path: no shell is involved.
    if (! folder.startAsProcess())
        return nullptr;
    return std::make_unique<Started> (-1, std::move (failed));
   #endif
}
