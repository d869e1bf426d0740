#pragma once

#include "link/protocol/CommMessage.h"
#include "link/dispatch/DispatcherLink.h"
#include "link/protocol/HardwareVersionRecord.h"
#include "link/protocol/SysExPayload.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <deque>
#include <vector>

class SysExMessageQueue;
class TransferProgressSink;
class UnitBankFinder;

/** The status texts that end a failed request sequence. */
namespace DispatcherText
{
    inline const char* const communicationError = "Communication error. Please check the connection and try again.";
    inline const char* const transferInterrupted = "Transfer interrupted. Please reboot unit to reverse data to their original state.";
}

/** The one request dispatcher. Requests are posted to it from any thread; it
    keeps them in posting order, hands them to the request queue with at most
    31 in flight, matches every response with the oldest request in flight and
    lets the request apply the result: its callback, or its own applyReply,
    which writes the received data into the objects it names. It reports
    failures (status text, connection dropped), drives the transfer progress
    window and handles Cancel.

    The queue decides which reply retires which request; the dispatcher
    follows that decision, and any disagreement, a request that could not be
    queued, or an error response that answers nothing ends the sequence with
    the communication error rather than leaving it waiting forever.

    Its 1 ms timer runs only while a request is pending or in flight, or the
    progress window still has something to show or close; an idle program
    is not woken by it.

    Threads: postMessage from any thread; everything else on the message
    thread, except getProgressSink()->addMultis. */
class MsgProc : public juce::MessageListener,
                private ReplyTargets,
                private juce::Timer
{
public:
    static constexpr int maxInFlight = 31;

    /** What the panes and the connection displays hear of the dispatcher.
        Called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The unit's bank names: mode 0 for the bank selectors, 1 for the favourites. */
        virtual void bankListReceived (int mode, const juce::StringArray& names)  { juce::ignoreUnused (mode, names); }

        /** A transfer was cancelled: with the unit still there the panes that
            show the computer reload, then those that show the unit; with the
            unit gone both panes fall back to the computer. */
        virtual void transferCancelled (bool unitStillPresent)  { juce::ignoreUnused (unitStillPresent); }

        /** The connected model changed (model -1: none). */
        virtual void connectedDeviceChanged (const HardwareVersionRecord& record)  { juce::ignoreUnused (record); }
    };

    /** The program's dispatcher: the one the link wiring installed. With none
        installed it asserts, logs and makes one over the program's queue
        without a progress window, so that nothing is lost. */
    static MsgProc* getInstance();

    /** Makes getInstance return dispatcher; null uninstalls. The dispatcher
        must outlive its use. */
    static void setInstance (MsgProc* dispatcher);

    /** A dispatcher over queue: it installs itself as the queue's response
        poster. queue and progress (which may be null: no window at all) must
        outlive it. With runTimer false the timer is never armed and nothing
        moves until tick() is called. */
    MsgProc (SysExMessageQueue& queue, TransferProgressSink* progress, bool runTimer = true);
    ~MsgProc() override;

    void handleMessage (const juce::Message& message) override;

    /** One timer step: the progress window, then requests into the queue. */
    void tick();

    /** True while the timer is armed. */
    bool isTicking() const noexcept { return isTimerRunning(); }

    /** Shows text (or, when empty, the burn or communication text) on the
        status line and drops the connection. Callable from callbacks. */
    void reportError (juce::String text);

    /** True while a burn request is pending or in flight. */
    bool isBurnPending() const;

    /** Releases every request in flight, then every pending one. */
    void clearRequests();

    /** clearRequests, then empties the queue's ring. */
    void clearAllQueues();

    /** The link drops every request (the unit went away, or it connects
        anew): as clearRequests, but a burn still to come is reported first
        with the burn text, as the unit then holds half-written data. */
    void clearRequestsForLink();

    /** The link and its scan; set once, before requests flow. A dispatcher
        that needs its link while none is set asserts and logs. */
    void setLink (DispatcherLink* linkToUse) noexcept  { link = linkToUse; }

    /** The link, or null (with an assertion and a log line naming forWhat). */
    DispatcherLink* getLink (const char* forWhat) const;

    void addListener (Listener* listener)              { listeners.add (listener); }
    void removeListener (Listener* listener)           { listeners.remove (listener); }

    /** Tells every listener the connected model (the link's wiring calls it). */
    void connectedDeviceChanged (const HardwareVersionRecord& record);

    /** Where replies find the unit's bank objects they name; null drops
        every result for them, and a reply that names one then reports the
        wiring error (reportUnwiredHook). */
    void setUnitBankFinder (UnitBankFinder* finder) noexcept { unitBanks = finder; }

    TransferProgressSink* getProgressSink() const noexcept { return progress; }
    SysExMessageQueue& getQueue() const noexcept          { return queue; }

    int getPendingCount() const noexcept  { return static_cast<int> (pending.size()); }
    int getInFlightCount() const noexcept { return static_cast<int> (inFlight.size()); }

    /** Every request in flight, then every pending one, oldest first. */
    std::vector<ComnReqMessage::Ptr> getRequests() const;

    /** How many requests went into the queue since construction. */
    int64_t getQueuedRequestCount() const noexcept { return queuedRequests; }

private:
    void timerCallback() override;
    bool isIdle() const;

    bool updateProgress();
    void moveRequestsToQueue();
    void handleAbort();
    void handleResponse (CommRespMessage& response);

    // ReplyTargets: where requests apply their replies.
    UnitBankTarget* findUnitBank (const void* bankObject) override;
    void bankListReceived (int mode, const juce::StringArray& names) override;
    void finish (ComnReqMessage* request);

    SysExMessageQueue& queue;
    TransferProgressSink* progress = nullptr;
    UnitBankFinder* unitBanks = nullptr;
    DispatcherLink* link = nullptr;
    juce::ListenerList<Listener> listeners;
    const bool runsTimer;

    std::deque<ComnReqMessage::Ptr> pending;
    std::deque<ComnReqMessage::Ptr> inFlight;
    int64_t queuedRequests = 0;

    JUCE_DECLARE_NON_COPYABLE (MsgProc)
};

/** The dispatcher's clearAllQueues: on Cancel and when the progress window
    is closed from outside. Message thread. */
void clearAllQueues();
