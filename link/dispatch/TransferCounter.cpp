/*
 * Counts a progress run's transfers with each multi, which travels as two parts, counted once:
 * start fixes the total, and update derives the done count, the time per transfer and the bar
 * fraction from what is still queued.
 */
#include "link/dispatch/TransferCounter.h"

void TransferCounter::start (int queuedTransfers, juce::int64 nowMs)
{
    auto n = queuedTransfers;

    if (multiMode == 1)
    {
        const int multis = multiCount;

        // With 3 multis, 6 queued (all multi parts) becomes 3, and 10 queued becomes 10 - 3 = 7.
        if (n == 2 * multis)
            n /= 2;
        else if (n > multis)
            n -= multis;
    }

    total = n;
    startTimeMs = nowMs;
    done = 0;
    fraction = 0.0;
}

TransferCounter::Step TransferCounter::update (int remainingTransfers, juce::int64 nowMs)
{
    auto remaining = remainingTransfers;

    if (multiMode == 1)
    {
        const int multis = multiCount;

        if (multis == total)
            remaining /= 2;
        else if (remaining > total - multis)
            remaining = total + (remaining + multis - total) / 2 - multis;
    }

    if (total < remaining)
    {
        total = remaining;
        startTimeMs = nowMs;
    }

    done = total - remaining;

    Step step;
    step.remaining = remaining;

    if (done > 0)
        step.millisPerTransfer = (int) ((float) (nowMs - startTimeMs) / (float) done);

    fraction = total == 0 ? 10.0 : (double) done / (double) total;
    return step;
}

void TransferCounter::addMultis (int count)
{
    multiMode = 1;
    multiCount += count;
}

void TransferCounter::clearMultis()
{
    multiMode = 0;
    multiCount = 0;
}
