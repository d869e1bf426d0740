#include "app/ProgressDialog.h"
#include "app/TransInfo.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/ScreenGrab.h"
#include "widgets/MyAlertLoolAndFeel.h"
#include "widgets/SharedLookAndFeels.h"

#include <gtest/gtest.h>

namespace
{
// How often the framework's progress bar moves towards its value.
constexpr int barTimerMs = 30;

/** A progress dialog on a clock the test moves. */
struct ClockedDialog
{
    juce::int64 nowMs = 0;
    ProgressDialog dialog { [this] { return nowMs; } };
};

/** A window of the program in one plain colour, in a corner of the screen
    that the other tests' windows leave free. */
struct PlainWindow : juce::Component
{
    PlainWindow()
    {
        setOpaque (true);
        setBounds (1560, 40, 340, 300);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override   { g.fillAll (colour); }

    const juce::Colour colour { 0xff2e7d32 };
};

/** What the display shows in an area given in the windows' coordinates. */
juce::Image onScreen (juce::Rectangle<int> area)
{
    return grabScreen (juce::Desktop::getInstance().getDisplays().logicalToPhysical (area));
}

/** How much of an area of the screen shows a colour, 0 to 1. */
float shareOnScreen (juce::Rectangle<int> area, juce::Colour colour)
{
    const auto picture = onScreen (area);
    if (! picture.isValid())
        return 0.0f;

    return (float) pixels::count (picture, picture.getBounds(), pixels::near (colour))
         / (float) (picture.getWidth() * picture.getHeight());
}
}

TEST (ProgressDialog, CountsATransferRunAndClosesWhenEverythingIsDone)
{
    selectLine (false);
    ClockedDialog clocked;
    auto& dialog = clocked.dialog;
    EXPECT_EQ (dialog.getState(), TransferProgressSink::noWindow);

    dialog.show (10);
    auto* window = dialog.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (dialog.getState(), TransferProgressSink::windowShown);
    EXPECT_EQ (window->getName(), "progress");
    EXPECT_EQ (window->getWidth(), 280);
    EXPECT_EQ (window->getHeight(), 195);
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());

    auto* info = dialog.getTransInfo();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getBar().getBounds(), juce::Rectangle<int> (19, 72, 240, 13));
    EXPECT_EQ (info->getCancelButton().getBounds(), juce::Rectangle<int> (94, 105, 87, 26));

    dialog.update (10, 1, 12);
    EXPECT_EQ (info->getStatusText(), "(0 out of 10 patches transferred)\r\n0 seconds left...");

    clocked.nowMs = 3000;
    dialog.update (7, 1, 9);
    EXPECT_EQ (info->getStatusText(), "(3 out of 10 patches transferred)\r\n7 seconds left...");
    EXPECT_DOUBLE_EQ (dialog.getCounter().fraction, 0.3);
    EXPECT_TRUE (info->getCancelButton().isVisible());

    clocked.nowMs = 10000;
    dialog.update (0, 1, 2);
    EXPECT_EQ (info->getStatusText(), "Tarqatrone is writing flash.\nDo not turn off the power supply!");
    EXPECT_FALSE (info->getCancelButton().isVisible());
    pumpTimerTicks (barTimerMs, 3);
    saveScaledSnapshots (*window, "progress-window-flash");

    // The warning in light text above a bar filled end to end in the line's
    // colour, and nothing left where Cancel was.
    {
        const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        const auto& bar = info->getBar();
        const auto barArea = window->getLocalArea (&bar, bar.getLocalBounds());
        const auto light = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.8f; };
        EXPECT_GT (pixels::count (picture, { 0, 0, window->getWidth(), barArea.getY() }, light), 200);

        const auto middleRow = barArea.withY (barArea.getCentreY()).withHeight (1).reduced (6, 0);
        EXPECT_EQ (pixels::count (picture, middleRow, pixels::near (juce::Colour (0xffff5000), 24)), middleRow.getWidth());

        const auto& cancel = info->getCancelButton();
        const auto cancelArea = window->getLocalArea (&cancel, cancel.getLocalBounds());
        EXPECT_EQ (pixels::count (picture, cancelArea, light), 0);
        EXPECT_LT (pixels::brightest (picture, cancelArea), 0.3f);
    }

    dialog.update (0, 0, 0);
    EXPECT_EQ (dialog.getWindow(), nullptr);
    EXPECT_EQ (dialog.getTransInfo(), nullptr);
    EXPECT_EQ (dialog.getState(), TransferProgressSink::noWindow);

    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST (ProgressDialog, CancelAndTheTitleBarCloseButtonBothAskForCancel)
{
    for (bool byTitleBar : { false, true })
    {
        SCOPED_TRACE (byTitleBar ? "title bar" : "Cancel button");
        ClockedDialog clocked;
        auto& dialog = clocked.dialog;
        dialog.addMultis (2);
        dialog.show (4);
        dialog.update (4, 0, 6);

        if (byTitleBar)
            dialog.getWindow()->closeButtonPressed();
        else
            dialog.getTransInfo()->getCancelButton().triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return dialog.getState() == TransferProgressSink::cancelPressed; }));

        // What the dispatcher does next: the recover text, then the window goes.
        dialog.showRecoverText();
        dialog.close (TransferProgressSink::running);
        EXPECT_EQ (dialog.getWindow(), nullptr);
        EXPECT_EQ (dialog.getState(), TransferProgressSink::noWindow);
        EXPECT_FALSE (dialog.getCounter().isCountingMultis());
        EXPECT_EQ (dialog.getCounter().getMultiCount(), 0);

        // Closing again (as after a reset that already closed it) is harmless.
        dialog.close (TransferProgressSink::running);
        pumpMessages();
    }
}

TEST (ProgressDialog, TheWindowTakesTheSharedAlertLook)
{
    createSharedLookAndFeels();
    {
        ProgressDialog dialog;
        dialog.show (1);
        ASSERT_NE (dialog.getWindow(), nullptr);
        EXPECT_EQ (&dialog.getWindow()->getLookAndFeel(), g_alertLook);
        EXPECT_EQ (&dialog.getTransInfo()->getBar().getLookAndFeel(), g_alertLook) << "a see-through bar";
        dialog.update (1, 0, 2);
        pumpTimerTicks (barTimerMs, 3);
        saveScaledSnapshots (*dialog.getWindow(), "progress-window-shared-look");
        dialog.close (TransferProgressSink::running);
    }
    deleteSharedLookAndFeels();
    pumpMessages();
}

TEST (ProgressDialog, CanBeDeletedWhileItsWindowShows)
{
    auto dialog = std::make_unique<ProgressDialog>();
    dialog->show (0);
    dialog->update (0, 0, 3);
    EXPECT_EQ (dialog->getTransInfo()->getStatusText(), "Retrieving data from Tarqatrone.");
    pumpTimerTicks (barTimerMs);

    dialog = nullptr;
    pumpTimerTicks (barTimerMs, 3);   // the bar's timer would read the freed counts here
    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST (ProgressDialog, Screenshots)
{
    for (bool morda : { false, true })
    {
        selectLine (morda);
        ClockedDialog clocked;
        auto& dialog = clocked.dialog;
        dialog.show (10);
        dialog.update (6, 1, 8);
        EXPECT_EQ (dialog.getTransInfo()->getStatusText(), "(4 out of 10 patches transferred)\r\n0 seconds left...");

        // The bar moves towards its value on its own timer: four tenths filled in the line's colour.
        auto& bar = dialog.getTransInfo()->getBar();
        const auto fill = pixels::near (juce::Colour (morda ? 0xff008c87 : 0xffff5000), 24);
        const auto row = [&bar] { return bar.createComponentSnapshot (bar.getLocalBounds()).getClippedImage ({ 0, bar.getHeight() / 2, bar.getWidth(), 1 }); };
        EXPECT_TRUE (pumpMessagesUntil ([&] { return pixels::count (row(), { 0, 0, bar.getWidth(), 1 }, fill) >= bar.getWidth() * 38 / 100; }));
        const auto filled = pixels::bounds (row(), { 0, 0, bar.getWidth(), 1 }, fill);
        EXPECT_NEAR (filled.getRight(), bar.getWidth() * 4 / 10, 6);
        EXPECT_TRUE (pixels::isNear (row().getPixelAt (bar.getWidth() * 6 / 10, 0), juce::Colours::white));

        saveScaledSnapshots (*dialog.getWindow(), juce::String ("progress-window-") + (morda ? "morda" : "tarqa"));
        dialog.close (TransferProgressSink::running);
    }
    selectLine (false);
}

TEST (ProgressDialog, LeavesNoPictureOnTheScreenWhenItCloses)
{
    PlainWindow below;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shareOnScreen (below.getScreenBounds(), below.colour) == 1.0f; }));

    ProgressDialog dialog;
    dialog.show (3);
    auto* window = dialog.getWindow();
    window->setTopLeftPosition (below.getScreenPosition() + juce::Point<int> (30, 40));
    const auto area = window->getScreenBounds();

    // On the screen: the window in its dark background over the plain one.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shareOnScreen (area, juce::Colour (0xff212126)) > 0.5f; }));
    saveTestArtefact (onScreen (below.getScreenBounds()), "progress-window-on-screen");

    // Closed, the window it covered shows again in full, with nothing else
    // happening that would have it repaint.
    dialog.close (TransferProgressSink::running);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shareOnScreen (area, below.colour) == 1.0f; }, 5000));
    saveTestArtefact (onScreen (below.getScreenBounds()), "progress-window-closed-on-screen");
}
