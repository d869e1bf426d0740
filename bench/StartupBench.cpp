// Start-up time as a user sees it: from launching a process until its window
// has been painted, for the program (until both browser panes show their
// banks) and for a bare JUCE application beside it (orvek_bare_window).
// Runs are interleaved: in each run the bare window, the program with an
// empty home folder (first start: every user folder, demo bank and factory
// file is written) and the program again with that home (a later start).
// Only the window size is saved in the home beforehand, so every start draws
// the same size. Needs a display (run under xvfb-run or with DISPLAY set).
//
//   orvek_startup_bench [--runs N] [--size PERCENT]     (defaults 7 and 110)

#include "banks/files/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int reportLimitMs = 30000;

/** Milliseconds from launching the command until it reported its paint;
    negative when it did not. */
double timeProcess (const juce::StringArray& command)
{
    juce::ChildProcess process;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return -1.0;

    juce::String output;
    char buffer[256];

    // The program quits itself after reporting; the limit only guards a hang.
    while (! output.contains ("\n") && juce::Time::getMillisecondCounterHiRes() < start + reportLimitMs)
    {
        const auto got = process.readProcessOutput (buffer, sizeof (buffer));

        if (got <= 0)
            break;

        output += juce::String::fromUTF8 (buffer, got);
    }

    if (! process.waitForProcessToFinish (reportLimitMs))
        process.kill();

    const auto line = output.fromFirstOccurrenceOf ("painted ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.isNotEmpty() ? line.getDoubleValue() - start : -1.0;
}

void prepareHome (const juce::File& home, int sizePercent)
{
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    resetSettings();
    setLastSizeFactor (sizePercent);
    saveSettings();
}

double median (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    const auto n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
}

void report (const char* what, const std::vector<double>& times, double reference)
{
    std::printf ("%-36s min %7.1f   median %7.1f   max %7.1f ms",
                 what, *std::min_element (times.begin(), times.end()), median (times),
                 *std::max_element (times.begin(), times.end()));

    if (reference > 0.0)
        std::printf ("   %.2fx the bare window", median (times) / reference);

    std::printf ("\n");
}
}

int main (int argc, char** argv)
{
    int runs = 7, sizePercent = 110;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (option == "--runs")
            runs = juce::jmax (1, std::atoi (argv[i + 1]));
        else if (option == "--size")
            sizePercent = juce::jlimit (60, 150, std::atoi (argv[i + 1]));
    }

    // Every setting and user folder comes from HOME.
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("ORVEK_REPORT_STARTUP", "1", 1);

    const juce::StringArray program { ORVEK_PROGRAM_PATH };
    const juce::StringArray bare { ORVEK_BARE_WINDOW_PATH, juce::String (sizePercent) };
    const auto originalHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    std::vector<double> bareTimes, firstTimes, laterTimes;
    bool allReported = true;

    for (int run = 0; run < runs; ++run)
    {
        const auto home = juce::File::createTempFile ("startup-home");
        home.createDirectory();
        prepareHome (home, sizePercent);

        for (auto [command, times] : { std::pair { &bare, &bareTimes },
                                       std::pair { &program, &firstTimes },
                                       std::pair { &program, &laterTimes } })
        {
            const auto ms = timeProcess (*command);
            allReported = allReported && ms >= 0.0;

            if (ms >= 0.0)
                times->push_back (ms);
        }

        home.deleteRecursively();
    }

    setenv ("HOME", originalHome.toRawUTF8(), 1);

    if (bareTimes.empty() || firstTimes.empty() || laterTimes.empty())
    {
        std::printf ("error: no start reported its paint (is there a display?)\n");
        return 1;
    }

    double loadAverage[3] = {};
    const auto loads = getloadavg (loadAverage, 3);

    std::printf ("Process launch to painted window at %d %%, %d runs each, interleaved (load average %.2f):\n",
                 sizePercent, runs, loads > 0 ? loadAverage[0] : -1.0);
    report ("bare JUCE window", bareTimes, 0.0);
    report ("program, first start (empty home)", firstTimes, median (bareTimes));
    report ("program, later start", laterTimes, median (bareTimes));

    if (! allReported)
        std::printf ("warning: a start did not report its paint within %d ms\n", reportLimitMs);

    return allReported ? 0 : 1;
}
