#include "app/OrvekManagerApplication.h"
#include "app/TarqatroneManagerGui.h"
#include "banks/files/SettingsStore.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
using Limits = OrvekManagerApplication::MainWindow::Limits;

struct ScaleCase { double scale; Limits expected; };

class ResizeLimits : public ::testing::TestWithParam<ScaleCase> {};

void expectLimits (const Limits& actual, const Limits& expected)
{
    EXPECT_EQ (actual.minWidth, expected.minWidth);
    EXPECT_EQ (actual.minHeight, expected.minHeight);
    EXPECT_EQ (actual.maxWidth, expected.maxWidth);
    EXPECT_EQ (actual.maxHeight, expected.maxHeight);
}

/** The window size the editor starts with, as if saved last time; the
    global scale is put back afterwards. */
struct ScopedSavedSize
{
    explicit ScopedSavedSize (int percent)
    {
        setLastSizeFactor (percent);
        saveSettings();
    }

    ~ScopedSavedSize()
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        resetSettings();
        saveSettings();
    }
};
}

TEST_P (ResizeLimits, AreDividedByTheGlobalScaleAndTruncated)
{
    expectLimits (OrvekManagerApplication::MainWindow::limitsForScale (GetParam().scale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Scales, ResizeLimits, ::testing::Values (
    ScaleCase { 1.0,  { 864, 540, 16000, 10000 } },
    ScaleCase { 1.25, { 691, 432, 12800, 8000 } },
    ScaleCase { 0.6,  { 1440, 900, 26666, 16666 } },
    ScaleCase { 1.5,  { 576, 360, 10666, 6666 } }));

TEST (MainWindow, OpensTitledAndSizedWithTheEditorAsContent)
{
    ScopedSavedSize size (100);
    OrvekManagerApplication::MainWindow window ("ORVEK Manager");

    EXPECT_EQ (window.getName(), "ORVEK Manager");
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isResizable());
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getWidth(), 1440);

    // The aspect ratio keeps the editor at its 1440 x 900 design size under the title bar.
    EXPECT_EQ (window.getHeight(), 900 + window.getTitleBarHeight());
    ASSERT_NE (dynamic_cast<TarqatroneManagerGui*> (window.getContentComponent()), nullptr);
    const auto border = window.getContentComponentBorder();
    EXPECT_EQ (window.getContentComponent()->getWidth(), 1440 - border.getLeftAndRight());
    EXPECT_EQ (window.getContentComponent()->getHeight(), 900 + window.getTitleBarHeight() - border.getTopAndBottom());

    EXPECT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getMaximiseButton(), nullptr);

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 864);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 16000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10000);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1440.0 / (900.0 + window.getTitleBarHeight()), 1e-9);
}

TEST (MainWindow, ResizeLimitsFollowTheGlobalScale)
{
    ScopedSavedSize size (125);
    OrvekManagerApplication::MainWindow window ("ORVEK Manager");
    window.setSize (1200, 800);

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    expectLimits ({ constrainer->getMinimumWidth(), constrainer->getMinimumHeight(),
                    constrainer->getMaximumWidth(), constrainer->getMaximumHeight() },
                  { 691, 432, 12800, 8000 });
}

namespace
{
/** Runs the program's window from initialise to shutdown with a press on its
    close button between, in a process of its own: a stopped message loop
    never runs again, and every later test needs it. Says by its exit code
    whether the press stopped the loop at once. */
[[noreturn]] void pressCloseInAProcessOfItsOwn()
{
    const auto exitCode = []
    {
        ScopedSavedSize size (100);
        OrvekManagerApplication app;
        app.initialise ({});
        auto* window = dynamic_cast<OrvekManagerApplication::MainWindow*> (app.getMainWindow());
        if (window == nullptr)
            return 2;

        auto* messages = juce::MessageManager::getInstance();
        if (messages->hasStopMessageBeenSent())
            return 3;

        // The close button asks nothing: the message loop is told to stop at once.
        window->closeButtonPressed();
        if (! messages->hasStopMessageBeenSent())
            return 4;

        app.shutdown();
        return app.getMainWindow() == nullptr ? 0 : 5;
    }();

    // Straight out, as the test entry would, taking the fresh home folder it made
    // along: the framework's shutdown needs the loop this process just stopped.
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).deleteRecursively();
    std::_Exit (exitCode);
}
}

TEST (OrvekManagerApplication, OwnsTheWindowFromInitialiseToShutdownAndCloseQuits)
{
    {
        ScopedSavedSize size (100);
        OrvekManagerApplication app;
        EXPECT_EQ (app.getApplicationName(), "ORVEK Manager");
        EXPECT_EQ (app.getApplicationVersion(), "1.5.6");
        EXPECT_TRUE (app.moreThanOneInstanceAllowed());
        EXPECT_EQ (app.getMainWindow(), nullptr);

        app.initialise ({});
        auto* window = dynamic_cast<OrvekManagerApplication::MainWindow*> (app.getMainWindow());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "ORVEK Manager");

        auto* delegate = dynamic_cast<ApplicationDelegate*> (juce::JUCEApplication::getInstance());
        ASSERT_NE (delegate, nullptr);
        EXPECT_EQ (delegate->getMainWindow(), window);
        EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

        app.shutdown();
        EXPECT_EQ (app.getMainWindow(), nullptr);
    }

    // Exit codes: 2 no window, 3 the loop was stopped before, 4 close did not stop it, 5 the window outlived shutdown.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (pressCloseInAProcessOfItsOwn(), ::testing::ExitedWithCode (0), "");
}
