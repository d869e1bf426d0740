#include "DesktopFileChooser.h"

#include "Utf8Text.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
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

        // zenity prints "(null)" for a name it cannot turn into UTF-8 itself.
        if (line == "(null)")
            return { Outcome::notUtf8, {}, {} };

        // The choosers print whole paths; a relative one would be taken from
        // wherever the program happens to run.
        if (line.front() != '/')
            return { Outcome::notAbsolute, {}, juce::String::fromUTF8 (line.data(), (int) line.size()) };

        result.paths.add (juce::String::fromUTF8 (line.data(), (int) line.size()));
    }

    result.outcome = result.paths.isEmpty() ? Outcome::cancelled : Outcome::chosen;
    return result;
}
} // namespace

/** A chooser that runs, and what it printed; the reading thread fills it. */
struct DesktopFileChooser::Running
{
    std::mutex lock;
    pid_t child = -1;
    bool reaped = false;            // under lock: once true, the id may be another process's
    std::string output;
    bool exitedWell = false;
    Mode mode = Mode::openFile;
    std::function<void (Result)> onClosed;     // message thread only

    /** Ends a chooser nobody waits for any more. */
    void end()
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! reaped)
            ::kill (child, SIGTERM);
    }
};

namespace
{
using Running = DesktopFileChooser::Running;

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

    // The owner hears it as the next thing the message loop does, not when
    // some wait of its own happens to end.
    juce::MessageManager::callAsync ([running]
    {
        if (auto onClosed = std::exchange (running->onClosed, nullptr))
            onClosed (running->exitedWell ? resultFromOutput (std::move (running->output), running->mode) : Result {});
    });
}

/** The program's file as the shell finds it on PATH; empty when there is none. */
std::string findOnPath (const std::string& name)
{
    const auto* path = std::getenv ("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

    for (std::size_t from = 0;;)
    {
        const auto end = folders.find (':', from);
        auto folder = folders.substr (from, end == std::string::npos ? std::string::npos : end - from);
        const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
        struct stat info {};

        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;

        if (end == std::string::npos)
            return {};

        from = end + 1;
    }
}

/** Starts the program with its answer going to answerFd; -1 when it cannot
    start. The system ends it (SIGTERM) when the thread that started it ends:
    the message thread, so it goes with the program however the program
    ends, killed included. Signals are as the system sets them, not as this
    program left them. */
pid_t startTiedToThisProgram (const std::string& file, char* const argv[], char* const envp[], int answerFd)
{
    int failure[2];

    if (::pipe2 (failure, O_CLOEXEC) != 0)
        return -1;

    const auto parent = ::getpid();
    const auto child = ::fork();

    if (child == 0)
    {
        // Between fork and exec: system calls only, nothing that allocates.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (::getppid() != parent)
            ::_exit (127);   // the program ended before the line above

        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);

        for (int number = 1; number < NSIG; ++number)
            ::signal (number, SIG_DFL);

        const auto in = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        const auto err = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2 (in, STDIN_FILENO);
        ::dup2 (answerFd, STDOUT_FILENO);
        ::dup2 (err, STDERR_FILENO);
        ::execve (file.c_str(), argv, envp);

        const int error = errno;
        [[maybe_unused]] const auto written = ::write (failure[1], &error, sizeof (error));
        ::_exit (127);
    }

    ::close (failure[1]);

    if (child < 0)
    {
        ::close (failure[0]);
        return -1;
    }

    // The report pipe closes at the exec; an error number on it means there was none.
    int error = 0;
    ssize_t got;

    do
        got = ::read (failure[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);

    ::close (failure[0]);

    if (got > 0)
    {
        ::waitpid (child, nullptr, 0);
        return -1;
    }

    return child;
}

/** Starts a chooser with its answer on a pipe; null when it cannot start. */
std::shared_ptr<Running> start (const Arguments& arguments, juce::uint64 windowForZenity, Mode mode,
                                const std::function<void (Result)>& onClosed)
{
    const auto file = findOnPath (arguments.front());

    if (file.empty())
        return nullptr;

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return nullptr;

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

    const auto child = startTiedToThisProgram (file, argv.data(), envp.data(), fds[1]);
    ::close (fds[1]);

    if (child < 0)
    {
        ::close (fds[0]);
        return nullptr;
    }

    ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);

    auto running = std::make_shared<Running>();
    running->child = child;
    running->mode = mode;
    running->onClosed = onClosed;
    std::thread (readAnswer, running, fds[0]).detach();
    return running;
}
} // namespace

std::unique_ptr<DesktopFileChooser> DesktopFileChooser::launch (const Request& request, std::function<void (Result)> onClosed)
{
    const bool kdialogFirst = isKdeSession();

    for (const bool kdialog : { kdialogFirst, ! kdialogFirst })
        if (auto running = start (kdialog ? kdialogArguments (request) : zenityArguments (request),
                                  kdialog ? 0 : request.parentWindow, request.mode, onClosed))
            return std::unique_ptr<DesktopFileChooser> (new DesktopFileChooser (std::move (running)));

    return nullptr;
}

DesktopFileChooser::DesktopFileChooser (std::shared_ptr<Running> chooser)
    : running (std::move (chooser))
{
}

DesktopFileChooser::~DesktopFileChooser()
{
    running->onClosed = nullptr;
    running->end();
}
