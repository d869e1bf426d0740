#include "link/windows/TransInfo.h"
#include "link/dispatch/TransferCounter.h"

#include <gtest/gtest.h>

namespace
{
struct MultiCase
{
    int multis;          // multis queued (each travels as two part transfers)
    int queuedAtShow;    // the dispatcher's count when the window opens
    int expectedTotal;
    int remaining;       // a later count of queued transfers
    int expectedDone;
};

class MultiCounting : public ::testing::TestWithParam<MultiCase> {};
}

TEST_P (MultiCounting, CountsEachMultiOnce)
{
    const auto& c = GetParam();
    TransferCounter counter;
    if (c.multis >= 0)
        counter.addMultis (c.multis);

    counter.start (c.queuedAtShow, 0);
    EXPECT_EQ (counter.getTotal(), c.expectedTotal);

    counter.update (c.remaining, 1000);
    EXPECT_EQ (counter.getDone(), c.expectedDone);
}

INSTANTIATE_TEST_SUITE_P (Runs, MultiCounting, ::testing::Values (
    MultiCase { -1, 10, 10, 7, 3 },   // single patches only
    MultiCase { 4, 8, 4, 8, 0 },      // 4 multis as 8 part transfers count 4
    MultiCase { 4, 8, 4, 2, 3 },
    MultiCase { 2, 7, 5, 7, 0 },      // 3 singles and 2 multis count 5
    MultiCase { 2, 7, 5, 3, 2 }));    // the multis are done, 3 singles left

TEST (TransferCounter, RaisesTheTotalAndRestartsTheTimeWhenMoreIsQueued)
{
    TransferCounter counter;
    counter.start (10, 0);
    EXPECT_EQ (counter.update (10, 0).millisPerTransfer, 0);
    EXPECT_DOUBLE_EQ (counter.fraction, 0.0);

    const auto step = counter.update (6, 2000);
    EXPECT_EQ (counter.getDone(), 4);
    EXPECT_EQ (step.millisPerTransfer, 500);
    EXPECT_DOUBLE_EQ (counter.fraction, 0.4);

    counter.update (12, 3000);
    EXPECT_EQ (counter.getTotal(), 12);
    EXPECT_EQ (counter.getDone(), 0);
    EXPECT_EQ (counter.update (9, 4500).millisPerTransfer, 500);   // measured from 3000, not from 0
}

TEST (TransferCounter, ShowsAnEndlessBarForARunWithoutTransfers)
{
    TransferCounter counter;
    counter.start (0, 0);
    const auto step = counter.update (0, 100);
    EXPECT_EQ (step.remaining, 0);
    EXPECT_DOUBLE_EQ (counter.fraction, 10.0);
}

TEST (TransInfoText, CountsUpThenTellsWhatTheInstrumentIsDoing)
{
    TransInfo::Estimate estimate;
    auto text = [&] (int total, int done, int burns, int queued, int ms, bool morda = false)
    {
        return TransInfo::describeProgress (total, done, burns, queued, ms, morda, estimate);
    };

    EXPECT_EQ (text (10, 0, 0, 12, 0).text, "(0 out of 10 patches transferred)\r\n0 seconds left...");
    EXPECT_EQ (text (10, 3, 0, 9, 6000).text, "(3 out of 10 patches transferred)\r\n42 seconds left...");

    // The estimate stays until another transfer has finished.
    EXPECT_EQ (text (10, 3, 0, 9, 9000).text, "(3 out of 10 patches transferred)\r\n42 seconds left...");
    EXPECT_EQ (text (10, 4, 0, 8, 9000).text, "(4 out of 10 patches transferred)\r\n54 seconds left...");
    EXPECT_FALSE (text (10, 4, 0, 8, 9000).hidesCancel);

    const auto flash = text (10, 10, 1, 2, 0);
    EXPECT_EQ (flash.text, "Tarqatrone is writing flash.\nDo not turn off the power supply!");
    EXPECT_TRUE (flash.hidesCancel);
    EXPECT_EQ (text (10, 10, 1, 2, 0, true).text, "Mordatrone is writing flash.\nDo not turn off the power supply!");

    const auto retrieving = text (0, 0, 0, 1, 0);
    EXPECT_EQ (retrieving.text, "Retrieving data from Tarqatrone.");
    EXPECT_TRUE (retrieving.hidesCancel);
    EXPECT_EQ (text (0, 0, 0, 1, 0, true).text, "Retrieving data from Mordatrone.");

    const auto recover = text (10, 10, 0, 0, 0, true);
    EXPECT_EQ (recover.text, "Please wait for Mordatrone to recover.");
    EXPECT_FALSE (recover.hidesCancel);
}
