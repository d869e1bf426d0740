/*
 * Checks TransInfo::describeProgress, which turns counts of total, done, burned and queued
 * transfers plus elapsed milliseconds into dialog text and a flag that hides Cancel. One Estimate
 * is shared by every call, so the order of the calls matters.
 */
#include "app/TransInfo.h"

#include <gtest/gtest.h>

TEST (TransInfoText, CountsUpThenTellsWhatTheInstrumentIsDoing)
{
    TransInfo::Estimate estimate;
    // The arguments are total, done, burns, queued, elapsed ms, and whether the line is
    // Mordatrone.
    auto text = [&] (int total, int done, int burns, int queued, int ms, bool morda = false)
    {
        return TransInfo::describeProgress (total, done, burns, queued, ms, morda, estimate);
    };

    EXPECT_EQ (text (10, 0, 0, 12, 0).text, "(0 out of 10 patches transferred)\r\n0 seconds left...");
    EXPECT_EQ (text (10, 3, 0, 9, 6000).text, "(3 out of 10 patches transferred)\r\n42 seconds left...");

    // The estimate stays until another transfer has finished.
    EXPECT_EQ (text (10, 3, 0, 9, 9000).text, "(3 out of 10 patches transferred)\r\n42 seconds left...");
    // Only the rise from 3 to 4 done replaces the 42-second estimate; the elapsed time alone did
    // not.
    EXPECT_EQ (text (10, 4, 0, 8, 9000).text, "(4 out of 10 patches transferred)\r\n54 seconds left...");
    EXPECT_FALSE (text (10, 4, 0, 8, 9000).hidesCancel);

    // With all ten done and one burn under way, the text turns to the flash warning and Cancel is
    // hidden.
    const auto flash = text (10, 10, 1, 2, 0);
    EXPECT_EQ (flash.text, "Tarqatrone is writing flash.\nDo not turn off the power supply!");
    EXPECT_TRUE (flash.hidesCancel);
    EXPECT_EQ (text (10, 10, 1, 2, 0, true).text, "Mordatrone is writing flash.\nDo not turn off the power supply!");

    const auto retrieving = text (0, 0, 0, 1, 0);
    EXPECT_EQ (retrieving.text, "Retrieving data from Tarqatrone.");
    EXPECT_TRUE (retrieving.hidesCancel);
    EXPECT_EQ (text (0, 0, 0, 1, 0, true).text, "Retrieving data from Mordatrone.");

    // With everything done and nothing burning or queued on Mordatrone, the recovery text appears
    // and Cancel stays.
    const auto recover = text (10, 10, 0, 0, 0, true);
    EXPECT_EQ (recover.text, "Please wait for Mordatrone to recover.");
    EXPECT_FALSE (recover.hidesCancel);
}
