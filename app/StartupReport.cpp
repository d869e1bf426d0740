/*
 * Reads the benchmark variable once into a static. On the first paint that shows both panes'
 * banks, it prints the timestamp, flushes it and posts a quit.
 */
#include "app/StartupReport.h"

#include <cstdio>

bool StartupReport::isRequested()
{
    static const bool requested = juce::SystemStats::getEnvironmentVariable ("ORVEK_REPORT_STARTUP", {}).isNotEmpty();
    return requested;
}

void StartupReport::windowPainted (bool panesShowBanks)
{
    static bool reported = false;

    if (reported || ! panesShowBanks || ! isRequested())
        return;

    reported = true;
    std::printf ("painted %.3f\n", juce::Time::getMillisecondCounterHiRes());
    std::fflush (stdout);

    // The quit is posted rather than called, so it runs after the current paint returns.
    juce::MessageManager::callAsync ([]
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}
