#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialisation for the whole run, so message-thread code, timers and
// asynchronous calls work in every suite (the message loop is juce_events', so
// suites without the GUI modules start the same way). HOME points at a fresh
// folder so no test touches the user's documents or settings.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Behave as the program does towards the X server: JUCE installs its
    // forgiving X error handlers only for a standalone application, and a bare
    // virtual display lacks atoms a window manager would have created.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
