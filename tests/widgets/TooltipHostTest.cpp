#include "widgets/TooltipHost.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** A window holding one button with a tooltip. */
struct WindowWithTip
{
    WindowWithTip()
    {
        button.setTooltip ("Backs up the unit");
        button.setSize (80, 24);
        window.addAndMakeVisible (button);
    }

    juce::Component window;
    juce::TextButton button { "Backup" };
};
}

// The tooltip window ticks while it exists, so an idle program must not have one.
TEST (TooltipHost, HasATooltipWindowOnlyWhileThePointerIsOverTheProgram)
{
    WindowWithTip program;
    auto& button = program.button;

    TooltipHost host (program.window, 700);
    EXPECT_EQ (host.getTooltipWindow(), nullptr);
    juce::MouseListener& listener = host;

    listener.mouseEnter (leftMouseEvent (button, { 4.0f, 4.0f }));
    auto* tooltipWindow = host.getTooltipWindow();
    ASSERT_NE (tooltipWindow, nullptr);

    // Moving on within the program keeps the same window.
    listener.mouseMove (leftMouseEvent (button, { 10.0f, 4.0f }));
    EXPECT_EQ (host.getTooltipWindow(), tooltipWindow);

    // Nothing of the program under the pointer any more: the window goes once the events are through.
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), nullptr);
    listener.mouseExit (leftMouseEvent (button, { 90.0f, 4.0f }));
    EXPECT_NE (host.getTooltipWindow(), nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host.getTooltipWindow() == nullptr; }));

    listener.mouseEnter (leftMouseEvent (button, { 4.0f, 4.0f }));
    EXPECT_NE (host.getTooltipWindow(), nullptr);
}

// A pointer left resting over the program: the window goes after a while, so
// an idle program with the pointer over it wakes nothing; a move brings it back.
TEST (TooltipHost, LetsItsTooltipWindowGoWhenThePointerRests)
{
    WindowWithTip program;
    auto& button = program.button;

    TooltipHost host (program.window, 700, 50);
    juce::MouseListener& listener = host;

    listener.mouseEnter (leftMouseEvent (button, { 4.0f, 4.0f }));
    ASSERT_NE (host.getTooltipWindow(), nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host.getTooltipWindow() == nullptr; }));

    listener.mouseMove (leftMouseEvent (button, { 10.0f, 4.0f }));
    EXPECT_NE (host.getTooltipWindow(), nullptr);
}
