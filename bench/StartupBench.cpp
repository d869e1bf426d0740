// Start-up time of the program's main window: a bare JUCE window for
// comparison, the whole program on a first start (empty home folder: every
// user folder, demo bank and factory file is written) and on a later start
// (the same home, everything already there). Each start is timed from the
// window's construction until both browser panes show their first bank.
// Needs a display (run under xvfb-run); uses a temporary home folder.

#include "app/OrvekManagerApplication.h"
#include "app/TarqatroneManagerGui.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int runs = 5;
constexpr int settleLimitMs = 10000;

bool panesShowABank (TarqatroneManagerGui& editor)
{
    return editor.getLeftBrowser()->currentLocation.path.isNotEmpty()
        && editor.getRightBrowser()->currentLocation.path.isNotEmpty();
}

/** Milliseconds until the window stands and has been painted once. */
double timeBareWindow()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::DocumentWindow window ("bare", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (false);
    window.centreWithSize (1440, 900);
    window.setVisible (true);
    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    juce::ignoreUnused (snapshot);
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Milliseconds until the program's window stands, both panes show a bank
    and it has been painted once; negative when the panes never did. */
double timeProgramWindow()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    OrvekManagerApplication::MainWindow window ("ORVEK Manager");
    auto& editor = *dynamic_cast<TarqatroneManagerGui*> (window.getContentComponent());
    const auto limit = start + settleLimitMs;

    while (! panesShowABank (editor) && juce::Time::getMillisecondCounterHiRes() < limit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    juce::ignoreUnused (snapshot);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    return panesShowABank (editor) ? elapsed : -elapsed;
}

void useHome (const juce::File& home)
{
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    resetSettings();
    g_isMordaLine = false;
}

void report (const char* what, std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    std::printf ("%-34s min %8.1f ms   median %8.1f ms   max %8.1f ms\n",
                 what, times.front(), times[times.size() / 2], times.back());
}
}

int main()
{
    // As the program towards the X server: JUCE's forgiving X error handlers
    // (a bare virtual display lacks atoms a window manager would create).
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    const auto originalHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    std::vector<double> bare, first, later;
    bool allSettled = true;

    for (int run = 0; run < runs; ++run)
    {
        bare.push_back (timeBareWindow());

        const auto home = juce::File::createTempFile ("startup-home");
        home.createDirectory();
        useHome (home);

        for (auto* times : { &first, &later })
        {
            // Saved at 100 %, so every start draws the same window size.
            setLastSizeFactor (100);
            saveSettings();

            const auto ms = timeProgramWindow();
            allSettled = allSettled && ms >= 0;
            times->push_back (std::abs (ms));
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        }

        home.deleteRecursively();
    }

    setenv ("HOME", originalHome.toRawUTF8(), 1);
    std::printf ("Start-up of the main window, %d runs each (until both panes show a bank):\n", runs);
    report ("bare JUCE window", bare);
    report ("program, empty home (first start)", first);
    report ("program, populated home", later);

    if (! allSettled)
        std::printf ("warning: a start did not show both panes' banks within %d ms\n", settleLimitMs);

    return allSettled ? 0 : 1;
}
