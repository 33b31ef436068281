#pragma once

// The kernel's counts of what this process's threads did (Linux's /proc), for tests that
// show a thread waking when it has nothing to do.

#include <filesystem>
#include <fstream>
#include <string>

namespace thread_counters
{
/** One of the kernel's counters (a line "key: N" of the thread's `file` in /proc/self/task,
    "status" or "io"), summed over the threads that `counted (id, name)` accepts. */
template <typename Counted>
long sum (const std::string& file, const std::string& key, Counted counted)
{
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::string name;
        std::getline (std::ifstream (task.path() / "comm"), name);
        if (! counted (task.path().filename().string(), name))
            continue;

        std::ifstream counters (task.path() / file);
        for (std::string line; std::getline (counters, line);)
            if (line.rfind (key + ":", 0) == 0)
                total += std::stol (line.substr (key.size() + 1));
    }
    return total;
}

/** How many messages the framework's timer threads have posted to the message thread:
    each time timers fall due, one writes to the message queue's socket once. (Their own
    wake-ups also count each rescheduled timer, which costs the message thread nothing.) */
inline long timerMessagesPosted()
{
    return sum ("io", "syscw", [] (const std::string&, const std::string& name) { return name == "JUCE Timer"; });
}
} // namespace thread_counters
