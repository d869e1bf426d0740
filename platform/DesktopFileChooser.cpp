#include "DesktopFileChooser.h"

#include "ChildSpawnAttributes.h"
#include "Utf8Text.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Mode = DesktopFileChooser::Mode;
using Request = DesktopFileChooser::Request;
using Result = DesktopFileChooser::Result;
using Outcome = DesktopFileChooser::Outcome;
using Arguments = std::vector<std::string>;

// A chooser prints a line a file; more than this is no answer a user gave.
constexpr std::size_t maxAnswerBytes = 16 * 1024 * 1024;

bool isKdeSession()
{
    return juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");
}

/** The patterns as the choosers take them; none stands for every file. */
juce::StringArray patternList (const juce::String& patterns)
{
    juce::StringArray list;
    list.addTokens (patterns, ";,|", "\"");
    list.trim();
    list.removeEmptyStrings();

    if (list.size() == 1 && (list[0] == "*" || list[0] == "*.*"))
        list.clear();

    return list;
}

/** A folder with its closing slash, so zenity opens it rather than suggesting its name. */
std::string startPathOf (const juce::File& start)
{
    auto path = start.getFullPathName();

    if (start.isDirectory() && ! path.endsWithChar ('/'))
        path << '/';

    return path.toStdString();
}

// The arguments JUCE's native chooser gives, but for several files: one path
// a line rather than JUCE's ":" between them, which splits a name holding one.
Arguments zenityArguments (const Request& request)
{
    Arguments arguments { "zenity", "--file-selection" };

    if (request.mode == Mode::saveFile)
    {
        arguments.push_back ("--save");

        if (request.warnAboutOverwrite)
            arguments.push_back ("--confirm-overwrite");
    }

    if (request.title.isNotEmpty())
        arguments.push_back ("--title=" + request.title.toStdString());

    if (request.mode == Mode::openFiles)
    {
        arguments.push_back ("--multiple");
        arguments.push_back ("--separator=\n");
    }

    if (request.mode == Mode::chooseFolder)
        arguments.push_back ("--directory");
    else if (const auto patterns = patternList (request.patterns); ! patterns.isEmpty())
        arguments.push_back ("--file-filter=" + patterns.joinIntoString (" ").toStdString());

    if (request.start != juce::File())
        arguments.push_back ("--filename=" + startPathOf (request.start));

    return arguments;
}

Arguments kdialogArguments (const Request& request)
{
    Arguments arguments { "kdialog" };

    if (request.title.isNotEmpty())
        arguments.push_back ("--title=" + request.title.toStdString());

    if (request.parentWindow != 0)
    {
        arguments.push_back ("--attach");
        arguments.push_back (std::to_string (request.parentWindow));
    }

    switch (request.mode)
    {
        case Mode::openFiles:     arguments.insert (arguments.end(), { "--multiple", "--separate-output", "--getopenfilename" }); break;
        case Mode::saveFile:      arguments.push_back ("--getsavefilename"); break;
        case Mode::chooseFolder:  arguments.push_back ("--getexistingdirectory"); break;
        case Mode::openFile:      arguments.push_back ("--getopenfilename"); break;
    }

    const auto start = request.start != juce::File() ? request.start
                                                     : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    arguments.push_back (start.getFullPathName().toStdString());

    if (request.mode != Mode::chooseFolder)
        if (const auto patterns = patternList (request.patterns); ! patterns.isEmpty())
            arguments.push_back ("(" + patterns.joinIntoString (" ").toStdString() + ")");

    return arguments;
}

/** A chooser that runs, and what it printed; the reading thread fills it. */
struct Running
{
    std::mutex lock;
    pid_t child = -1;
    bool reaped = false;            // under lock: once true, the id may be another process's
    std::string output;
    bool exitedWell = false;
    std::atomic<bool> finished { false };

    /** Ends a chooser nobody waits for any more. */
    void end()
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! reaped)
            ::kill (child, SIGTERM);
    }
};

bool hasExited (pid_t child)
{
    siginfo_t info {};
    return ::waitid (P_PID, (id_t) child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

/** Reads what is waiting in the pipe; false at its end. */
bool readWaiting (int fd, std::string& output)
{
    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got > 0)
        {
            if (output.size() < maxAnswerBytes)
                output.append (buffer, (std::size_t) got);

            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        return got < 0 && errno == EAGAIN;
    }
}

// The chooser's answer is read until it has ended, not until the pipe closes:
// a helper the desktop started from it may hold the pipe open for longer.
void readAnswer (std::shared_ptr<Running> running, int fd)
{
    for (;;)
    {
        pollfd waiting { fd, POLLIN, 0 };
        ::poll (&waiting, 1, 100);

        if (! readWaiting (fd, running->output))
            break;

        if (hasExited (running->child))
        {
            readWaiting (fd, running->output);   // all it wrote is in the pipe by now
            break;
        }
    }

    ::close (fd);

    // Waited for without reaping, so that end() can still signal it meanwhile.
    siginfo_t info {};
    int waited;

    do
        waited = ::waitid (P_PID, (id_t) running->child, &info, WEXITED | WNOWAIT);
    while (waited < 0 && errno == EINTR);

    {
        const std::lock_guard<std::mutex> guard (running->lock);
        ::waitpid (running->child, nullptr, 0);
        running->reaped = true;
    }

    if (running->output.size() >= maxAnswerBytes)
        running->output.clear();

    running->exitedWell = waited == 0 && info.si_code == CLD_EXITED && info.si_status == 0;
    running->finished = true;
}

/** Starts a chooser with its answer on a pipe; null when it cannot start. */
std::shared_ptr<Running> start (const Arguments& arguments, juce::uint64 windowForZenity)
{
    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    // zenity finds the window to stay above in WINDOWID.
    const auto windowSetting = "WINDOWID=" + std::to_string (windowForZenity);
    std::vector<char*> envp;

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (windowForZenity == 0 || std::strncmp (*variable, "WINDOWID=", 9) != 0)
            envp.push_back (*variable);

    if (windowForZenity != 0)
        envp.push_back (const_cast<char*> (windowSetting.c_str()));

    envp.push_back (nullptr);

    const ChildSpawnAttributes attributes;
    pid_t child = -1;
    const auto started = posix_spawnp (&child, argv[0], &actions, attributes.get(), argv.data(), envp.data()) == 0;

    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);

    if (! started)
    {
        ::close (fds[0]);
        return nullptr;
    }

    ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);

    auto running = std::make_shared<Running>();
    running->child = child;
    std::thread (readAnswer, running, fds[0]).detach();
    return running;
}

Result resultFromOutput (std::string output, Mode mode)
{
    if (! output.empty() && output.back() == '\n')
        output.pop_back();

    std::vector<std::string> lines;

    if (mode == Mode::openFiles)
    {
        std::size_t from = 0;

        for (auto end = output.find ('\n'); end != std::string::npos; end = output.find ('\n', from))
        {
            lines.push_back (output.substr (from, end - from));
            from = end + 1;
        }

        lines.push_back (output.substr (from));
    }
    else
    {
        lines.push_back (output);
    }

    Result result;

    for (const auto& line : lines)
    {
        if (line.empty())
            continue;

        // Checked before JUCE's string code sees a byte of it.
        if (! Utf8Text::isWellFormed (line.data(), line.size()))
            return { Outcome::notUtf8, {}, Utf8Text::decode (line.data(), line.size()) };

        // The choosers print whole paths; zenity prints "(null)" for a name it
        // cannot turn into UTF-8 itself.
        if (line.front() != '/')
            return { Outcome::notUtf8, {}, {} };

        result.paths.add (juce::String::fromUTF8 (line.data(), (int) line.size()));
    }

    result.outcome = result.paths.isEmpty() ? Outcome::cancelled : Outcome::chosen;
    return result;
}
} // namespace

DesktopFileChooser::Result DesktopFileChooser::run (const Request& request)
{
    const bool kdialogFirst = isKdeSession();
    std::shared_ptr<Running> running;

    for (const bool kdialog : { kdialogFirst, ! kdialogFirst })
        if ((running = start (kdialog ? kdialogArguments (request) : zenityArguments (request),
                              kdialog ? 0 : request.parentWindow)) != nullptr)
            break;

    if (running == nullptr)
        return { Outcome::noChooser, {}, {} };

    while (! running->finished)
    {
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
        {
            running->end();
            return {};
        }
    }

    if (! running->exitedWell)
        return {};

    return resultFromOutput (std::move (running->output), request.mode);
}
