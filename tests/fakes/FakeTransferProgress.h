/*
 * Stands in for the transfer progress window. It keeps the state the dispatcher asks for and
 * records every show, close and update. getState reports a running transfer as windowShown or
 * noWindow, depending on the isShown flag. update hides the window once nothing is left, and reset
 * returns every field to its starting value.
 */
#pragma once

#include "link/dispatch/TransferProgressSink.h"

#include <atomic>
#include <string>
#include <vector>

/** The transfer progress window without a window: keeps the state the
    dispatcher reads and records what it is told. */
class FakeTransferProgress : public TransferProgressSink
{
public:
    int getState() const override
    {
        /* Any state other than running is returned as it is. Only while running does the shown
           flag decide the answer. */
        if (state != running)
            return state;
        return isShown ? windowShown : noWindow;
    }

    void show (int queuedTransfers) override
    {
        isShown = true;
        shownWith.push_back (queuedTransfers);
    }

    void update (int remainingTransfers, int pendingBurns, int queuedRequests) override
    {
        lastUpdate = { remainingTransfers, pendingBurns, queuedRequests };
        /* The window hides when the three counts add up to zero. For example, show(3) followed by
           update(0, 0, 0) makes getState return noWindow. */
        if (isShown && remainingTransfers + pendingBurns + queuedRequests == 0)
            isShown = false;
    }

    void close (int newState) override
    {
        isShown = false;
        state = newState;
        closedWith.push_back (newState);
        /* Closing also sets the multi count back to zero, so the next run counts from nothing. */
        multis = 0;
    }

    void showRecoverText() override { ++recoverTexts; }

    void reset()
    {
        state = running;
        isShown = false;
        shownWith.clear();
        closedWith.clear();
        lastUpdate.clear();
        recoverTexts = 0;
        multis = 0;
    }
    void addMultis (int count) override { multis += count; }

    int state = running;
    bool isShown = false;
    std::vector<int> shownWith;
    std::vector<int> closedWith;
    std::vector<int> lastUpdate;
    int recoverTexts = 0;
    std::atomic<int> multis { 0 };
};
