#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** The counting behind the transfer progress window: how many patch transfers
    a run has, how many are done, the bar's fraction and the time per transfer.
    A multi travels as two part transfers and is counted once.

    Called on the message thread, except addMultis, which the unit operation
    sequences call from whatever thread builds them. */
class TransferCounter
{
public:
    /** Begins a run of this many queued transfers at nowMs. */
    void start (int queuedTransfers, juce::int64 nowMs);

    struct Step
    {
        int remaining = 0;            // the remaining count with multis counted once
        int millisPerTransfer = 0;    // 0 until the first transfer is done
    };

    /** Takes the count still queued; raises the total (and restarts the time
        base) when more work was queued than the run had. */
    Step update (int remainingTransfers, juce::int64 nowMs);

    void addMultis (int count);
    void clearMultis();

    int getTotal() const noexcept         { return total; }
    int getDone() const noexcept          { return done; }
    int getMultiCount() const noexcept    { return multiCount; }
    bool isCountingMultis() const noexcept { return multiMode == 1; }

    /** What the progress bar shows: done / total, or 10 (an endless bar) while
        the run has no transfers to count. The bar reads it by reference. */
    double fraction = 0.0;

private:
    int total = 0;
    juce::int64 startTimeMs = 0;
    int done = 0;
    std::atomic<int> multiMode { 0 };
    std::atomic<int> multiCount { 0 };
};
