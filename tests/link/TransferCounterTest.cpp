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
