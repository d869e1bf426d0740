// What the program costs while it does nothing: its CPU time, wake-ups and
// memory over the same stretch as a bare JUCE window beside it. Both are
// processes launched here, with a fresh home folder each, and read from
// /proc. The bare window is orvek_bare_window, the start-up benchmark's
// reference, kept open. Needs a display (run under xvfb-run).
//
//   orvek_idle_bench [--program PATH] [--seconds N] [--settle N]

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// One reading of a process from /proc. print and ratio use the difference between two samples for
// every field except rssKb, which is taken as it stands at the last sample.
struct Sample
{
    double cpuSeconds = 0.0;           // user and system time of every thread
    long long mainWakeUps = 0;         // the message thread's voluntary context switches
    long long allWakeUps = 0;          // every thread's
    long long rssKb = 0;
};

// Returns the number after "key:" in a status file, and 0 when the line is missing or the file
// cannot be read. The text is parsed up to its first non-digit, so "1234 kB" gives 1234.
long long statusField (const juce::File& status, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
        if (line.startsWith (key + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return 0;
}

Sample sample (juce::uint32 pid)
{
    Sample s;
    const juce::File proc ("/proc/" + juce::String (pid));

    // Fields 14 and 15 of stat, counted after the command name's closing bracket.
    const auto stat = proc.getChildFile ("stat").loadFileAsString();
    // Tokens start after the last ")" because a command name may itself hold spaces or brackets.
    // Token 0 is then field 3, so tokens 11 and 12 are fields 14 and 15, clock ticks that are
    // divided by ticks per second. A short or empty stat leaves cpuSeconds at 0.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    if (fields.size() > 13)
        s.cpuSeconds = (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf (_SC_CLK_TCK);

    // The process's own status file reports the thread-group leader's switches, which is why it
    // stands for the message thread.
    s.mainWakeUps = statusField (proc.getChildFile ("status"), "voluntary_ctxt_switches");
    s.rssKb = statusField (proc.getChildFile ("status"), "VmRSS");

    // Each thread's count is summed at sampling time. A thread that ended between the two samples
    // drops out of the later sum.
    for (const auto& task : proc.getChildFile ("task").findChildFiles (juce::File::findDirectories, false))
        s.allWakeUps += statusField (task.getChildFile ("status"), "voluntary_ctxt_switches");

    return s;
}

struct Launched
{
    juce::String name;
    juce::File home;
    pid_t pid = -1;
    Sample first, last;
};

// The parent returns the child's pid, or -1 when fork fails. The child never returns: it sets its
// home, then runs the executable with the arguments given.
pid_t launch (const juce::String& executable, const juce::StringArray& arguments, const juce::File& home)
{
    const auto pid = ::fork();
    if (pid != 0)
        return pid;

    // A home of its own: the program's first start writes its folders there.
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    std::vector<std::string> strings { executable.toStdString() };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    ::execv (argv[0], argv.data());
    // Reached only when execv fails. _Exit ends the child without running the parent's exit
    // handlers or destructors.
    std::_Exit (127);
}

// Reports CPU as a share of one core, so 0.6 s over 60 s prints 1.00 %.
void print (const Launched& p, double seconds)
{
    const auto cpu = p.last.cpuSeconds - p.first.cpuSeconds;
    std::printf ("%-8s cpu %6.3f s (%5.2f %% of a core), message-thread wake-ups %7.1f/s, all threads %7.1f/s, rss %6.1f MB\n",
                 p.name.toRawUTF8(), cpu, 100.0 * cpu / seconds,
                 (double) (p.last.mainWakeUps - p.first.mainWakeUps) / seconds,
                 (double) (p.last.allWakeUps - p.first.allWakeUps) / seconds, (double) p.last.rssKb / 1024.0);
}

// Gives 0 instead of dividing by zero when the bare window's figure is 0.
double ratio (double a, double b) { return b > 0.0 ? a / b : 0.0; }
}

int main (int argc, char** argv)
{
    juce::String program (ORVEK_PROGRAM_PATH);
    int seconds = 60, settle = 5;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Consumes the next argument when there is one. A missing value gives an empty string,
        // which the jmax calls turn into 1 second, or 0 seconds to settle.
        const auto value = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (arg == "--program")         program = value();
        else if (arg == "--seconds")    seconds = juce::jmax (1, value().getIntValue());
        else if (arg == "--settle")     settle = juce::jmax (0, value().getIntValue());
        else
        {
            std::printf ("orvek_idle_bench [--program PATH] [--seconds N] [--settle N]: the program's idle CPU,\n"
                         "wake-ups and memory against a bare JUCE window over the same N seconds (default 60)\n"
                         "after both had N seconds to settle (default 5). Needs a display.\n");
            return 2;
        }
    }

    const auto homes = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvek_idle", "");

    Launched bare, manager;
    bare.name = "bare";
    bare.home = homes.getChildFile ("bare");
    manager.name = "program";
    manager.home = homes.getChildFile ("program");
    bare.home.createDirectory();
    manager.home.createDirectory();

    bare.pid = launch (ORVEK_BARE_WINDOW_PATH, { "--stay" }, bare.home);
    manager.pid = launch (program, {}, manager.home);

    // Both processes get the same settling time and are sampled back to back, so their stretches
    // nearly match.
    std::this_thread::sleep_for (std::chrono::seconds (settle));
    bare.first = sample ((juce::uint32) bare.pid);
    manager.first = sample ((juce::uint32) manager.pid);

    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    bare.last = sample ((juce::uint32) bare.pid);
    manager.last = sample ((juce::uint32) manager.pid);

    // Both are sent SIGTERM before either is waited on, so they shut down side by side.
    for (auto* p : { &bare, &manager })
        ::kill (p->pid, SIGTERM);

    for (auto* p : { &bare, &manager })
    {
        // A program that does not end on SIGTERM within five seconds is killed.
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child still runs. After 50 polls 100 ms apart
        // the child gets SIGKILL, and the loop goes on until it is reaped.
        for (int tries = 0; ::waitpid (p->pid, &status, WNOHANG) == 0; ++tries)
        {
            if (tries == 50)
                ::kill (p->pid, SIGKILL);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    // Removed only after both processes have been reaped, so neither still writes to its home.
    homes.deleteRecursively();

    // A process that ended before the last sample has either no /proc entry or a status without a
    // VmRSS line, and both read as 0.
    const bool bothRan = bare.last.rssKb > 0 && manager.last.rssKb > 0;
    std::printf ("idle over %d s after %d s to settle (load average %s)\n", seconds, settle,
                 juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false)
                     .toRawUTF8());
    print (bare, seconds);
    print (manager, seconds);

    if (! bothRan)
    {
        std::printf ("a process did not run through the stretch (no display?)\n");
        return 1;
    }

    // Each figure is the program's over the bare window's, so 2.00x means twice as much.
    std::printf ("ratio    cpu %.2fx, message-thread wake-ups %.2fx, rss %.2fx\n",
                 ratio (manager.last.cpuSeconds - manager.first.cpuSeconds, bare.last.cpuSeconds - bare.first.cpuSeconds),
                 ratio ((double) (manager.last.mainWakeUps - manager.first.mainWakeUps),
                        (double) (bare.last.mainWakeUps - bare.first.mainWakeUps)),
                 ratio ((double) manager.last.rssKb, (double) bare.last.rssKb));
    return 0;
}
