/*
 * Checks that reportUnwiredHook logs "<hook>: nothing is wired", adding the lost item in brackets
 * when one is given. It also checks that postStatusText falls back to that report only while no
 * sink is set. With a sink set, the text goes to the sink and the log keeps only the one earlier
 * line.
 */
#include "banks/state/StatusText.h"
#include "banks/state/UnwiredHook.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST (UnwiredHook, LogsTheHookAndWhatWasLost)
{
    LogCapture log;
    reportUnwiredHook ("SomeHook", "a reply");
    reportUnwiredHook ("OtherHook");
    EXPECT_EQ (log.lines(), juce::StringArray ({ "SomeHook: nothing is wired (a reply)", "OtherHook: nothing is wired" }));
}

TEST (UnwiredHook, StatusTextWithoutASinkIsReportedAndWithOneIsNot)
{
    LogCapture log;
    setStatusTextSink (nullptr);
    postStatusText ("Patch list sort succeed!");
    EXPECT_TRUE (log.contains ("postStatusText: nothing is wired (Patch list sort succeed!)")) << log.lines().joinIntoString ("|");

    juce::StringArray shown;
    setStatusTextSink ([&shown] (const juce::String& text) { shown.add (text); });
    postStatusText ("Saved.");
    setStatusTextSink (nullptr);
    EXPECT_EQ (shown, juce::StringArray ("Saved."));
    EXPECT_EQ (log.lines().size(), 1);
}
