#pragma once

/** The transfer progress window as the request dispatcher and the unit
    operation sequences see it. ProgressDialog is the one the program uses;
    tests of the link put a recording fake in its place, so no window is needed.

    Called on the message thread, except addMultis (any thread). */
class TransferProgressSink
{
public:
    virtual ~TransferProgressSink() = default;

    /** Values of getState and close. */
    enum State
    {
        running = 0,
        cancelPressed = 1,
        finished = 2,
        windowShown = 3,    // running, with a window
        noWindow = 4        // running, without one
    };

    /** The stored state when it is not running; otherwise windowShown or noWindow. */
    virtual int getState() const = 0;

    /** Opens the window for a run of this many queued patch transfers. */
    virtual void show (int queuedTransfers) = 0;

    /** Advances the counts with what is still queued; closes the window when
        all three are 0. */
    virtual void update (int remainingTransfers, int pendingBurns, int queuedRequests) = 0;

    /** Ends the window (if any), stores newState and forgets the multi count. */
    virtual void close (int newState) = 0;

    /** Shows the "wait for the instrument to recover" text in the open window. */
    virtual void showRecoverText() = 0;

    /** Tells that this many multis were queued: each travels as two part
        transfers but counts as one. */
    virtual void addMultis (int count) = 0;
};
