/*
 * Tests DesktopOpener::open with three opener programs: one not installed, one that exits with
 * failure and one that exits with success, each opened three times in a row. The callback's bool
 * must match each time, and afterwards no child of this process may be left as an unreaped zombie.
 */
#include "platform/DesktopOpener.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace
{
/** This process's children that ended and were never waited for. */
int deadChildren()
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // Fields after the last ')' of /proc/<pid>/stat: the state letter, then the parent pid.
        const auto fields = juce::StringArray::fromTokens (
            entry.getFile().getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);

        // The size check skips entries that vanished or could not be read.
        if (fields.size() > 2 && fields[0] == "Z" && fields[1].getIntValue() == (int) ::getpid())
            ++count;
    }

    return count;
}

struct OpenerCase
{
    const char* program;
    bool opened;
};
}

TEST (DesktopOpener, SaysWhetherTheOpenerOpenedAndLeavesNoDeadChild)
{
    const std::vector<OpenerCase> cases {
        { "orvek-no-such-opener", false },   // nothing installed
        { "false", false },                  // the opener found nothing to open with
        { "true", true },
    };

    for (const auto& c : cases)
    {
        for (int click = 0; click < 3; ++click)
        {
            std::optional<bool> opened;
            DesktopOpener::open ("/tmp", [&opened] (bool result) { opened = result; }, c.program);
            ASSERT_TRUE (pumpMessagesUntil ([&opened] { return opened.has_value(); })) << c.program;
            EXPECT_EQ (*opened, c.opened) << c.program;
        }
    }

    EXPECT_EQ (deadChildren(), 0);
}
