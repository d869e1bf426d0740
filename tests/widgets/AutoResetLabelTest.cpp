/*
 * Tests the self-clearing status line. Texts posted from other threads appear only after the
 * message loop runs, and texts whose line has gone are dropped. A shown text clears on the first
 * tick more than six seconds later. ClockedLine injects the clock and calls the timer callback by
 * hand, so most checks need no real waiting; one test waits on the real timer.
 */
#include "widgets/AutoResetLabel.h"
#include "banks/state/StatusText.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
/** A status line on a clock the test moves. */
struct ClockedLine
{
    juce::int64 nowMs = 0;
    // The label reads the time through this lambda, so each helper sets nowMs before the label
    // looks at it.
    AutoResetLabel line { [this] { return nowMs; } };

    void showAt (juce::int64 ms, const juce::String& text) { nowMs = ms; line.showText (text); }
    // One timer tick at a chosen time: it sets the clock, runs the callback directly, then reports
    // what is shown.
    juce::String textAt (juce::int64 ms)                   { nowMs = ms; line.timerCallback(); return line.getText(); }
};

}

TEST (AutoResetLabel, ShowsTextFromAnotherThreadOnlyOnceTheMessageThreadRuns)
{
    AutoResetLabel line;
    line.becomeStatusTextSink();

    std::thread worker ([] { postStatusText ("Import completed!"); });
    worker.join();
    EXPECT_EQ (line.getText(), "");

    pumpMessages();
    EXPECT_EQ (line.getText(), "Import completed!");

    // Texts still on their way when the line goes, or posted after it, are dropped.
    {
        // This label registers as the sink and is destroyed with a text still queued for it; the
        // later post has no sink at all.
        AutoResetLabel gone;
        gone.becomeStatusTextSink();
        postStatusText ("for a line that is about to go");
    }
    postStatusText ("with no line at all");
    pumpMessages();
    EXPECT_EQ (line.getText(), "Import completed!");
}

TEST (AutoResetLabel, ClearsOnTheFirstTickMoreThanSixSecondsAfterTheText)
{
    ClockedLine clocked;
    EXPECT_FALSE (clocked.line.isTimerRunning());   // an idle line wakes nobody
    clocked.showAt (0, "Please select one or more patches.");
    EXPECT_TRUE (clocked.line.isTimerRunning());

    EXPECT_EQ (clocked.textAt (5500), "Please select one or more patches.");
    EXPECT_TRUE (clocked.line.isTimerRunning());
    EXPECT_EQ (clocked.textAt (6000), "Please select one or more patches.");
    // At 6000 ms the text is exactly six seconds old and stays; at 6001 it is more than six, so it
    // clears and the timer stops.
    EXPECT_EQ (clocked.textAt (6001), "");
    EXPECT_FALSE (clocked.line.isTimerRunning());
}

TEST (AutoResetLabel, ClearsByItselfOnTheRealTimer)
{
    AutoResetLabel line;
    line.showText ("Export completed!");
    EXPECT_EQ (line.getText(), "Export completed!");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return line.getText().isEmpty(); }));
    EXPECT_FALSE (line.isTimerRunning());
}

TEST (AutoResetLabel, ANewTextRestartsTheTimeAndAClockStepBackKeepsIt)
{
    ClockedLine clocked;
    clocked.showAt (0, "first");
    clocked.showAt (1000, "second");
    // The second text restarts the count at 1000, so at 6500 it stays and at 7001 it clears.
    EXPECT_EQ (clocked.textAt (6500), "second");
    EXPECT_EQ (clocked.textAt (7001), "");

    clocked.showAt (100000, "set before the clock went back");
    // Here 40000 is earlier than the text's 100000, and the text stays. Clearing still waits until
    // more than 6000 ms past 100000.
    EXPECT_EQ (clocked.textAt (40000), "set before the clock went back");
    EXPECT_EQ (clocked.textAt (106000), "set before the clock went back");
    EXPECT_EQ (clocked.textAt (106001), "");
}
