#include "DesktopOpener.h"

#include "ChildSpawnAttributes.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    void report (DesktopOpener::Done done, bool opened)
    {
        if (done)
            juce::MessageManager::callAsync ([done = std::move (done), opened] { done (opened); });
    }
}

void DesktopOpener::open (const juce::String& target, Done done, const juce::String& program)
{
    const auto programName = program.toStdString();
    const auto argument = target.toStdString();
    char* const argv[] { const_cast<char*> (programName.c_str()), const_cast<char*> (argument.c_str()), nullptr };

    // In a session of its own, so that the opener outlives the program if it must.
    const ChildSpawnAttributes attributes (POSIX_SPAWN_SETSID);
    pid_t child = -1;
    const auto started = posix_spawnp (&child, programName.c_str(), nullptr, attributes.get(), argv, environ) == 0;

    if (! started)
    {
        report (std::move (done), false);
        return;
    }

    // The opener may stay until what it started ends; the window must not wait for that.
    std::thread ([child, done = std::move (done)]() mutable
    {
        int status = 0;
        pid_t reaped;

        do
            reaped = ::waitpid (child, &status, 0);
        while (reaped < 0 && errno == EINTR);

        report (std::move (done), reaped == child && WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }).detach();
}
