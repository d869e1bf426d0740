/*
 * Dispatches link requests. Posted requests wait in pending; a timer moves up to maxInFlight of
 * them into the shared SysEx queue and onto inFlight. Replies the queue posts back finish the
 * oldest in-flight request when they answer it. The progress window is counted and driven from the
 * same two lists, and its Cancel posts an abort that clears both lists and the queue. An unmatched
 * reply or a failed queue insert goes through reportError, which posts a status text, closes the
 * window, clears everything and drops the connection.
 */
#include "link/dispatch/MsgProc.h"

#include "link/dispatch/UnitBankFinder.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/dispatch/TransferProgressSink.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "banks/state/UnwiredHook.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// Guards only the installed and fallback pointers, not the request lists.
std::mutex instanceLock;
// The fallback that getInstance builds when no dispatcher is installed; it lives until static
// destruction.
std::unique_ptr<MsgProc> ownInstance;
MsgProc* installedInstance = nullptr;
}

//==============================================================================
MsgProc* MsgProc::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    // An installed dispatcher wins, even over a fallback that was built earlier.
    if (installedInstance != nullptr)
        return installedInstance;

    if (ownInstance == nullptr)
    {
        SynthLog ("%s: no dispatcher is wired; one without a window stands in\n", "MsgProc::getInstance");
        jassertfalse;
        // Built over the global queue with no progress window, so updateProgress lets every tick
        // move requests.
        ownInstance = std::make_unique<MsgProc> (*SysExMessageQueue::GetInstance(), nullptr);
    }

    return ownInstance.get();
}

void MsgProc::setInstance (MsgProc* dispatcher)
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    installedInstance = dispatcher;
}

MsgProc::MsgProc (SysExMessageQueue& queueToUse, TransferProgressSink* progressSink, bool runTimer)
    : queue (queueToUse), progress (progressSink), runsTimer (runTimer)
{
    // The queue hands each response back through this poster, so responses reach handleMessage on
    // the message thread, as requests do.
    queue.setResponsePoster ([this] (CommRespMessage::Ptr response) { postMessage (response.get()); });
}

MsgProc::~MsgProc()
{
    // The timer is stopped and the poster cleared first, so no further tick runs and the queue
    // posts no more responses to this object.
    stopTimer();
    queue.setResponsePoster ({});

    const std::lock_guard<std::mutex> guard (instanceLock);
    // Uninstalls only itself; a different installed dispatcher stays.
    if (installedInstance == this)
        installedInstance = nullptr;
}

//==============================================================================
void MsgProc::tick()
{
    // A Cancel or a finished window is all this tick does.
    if (updateProgress())
        moveRequestsToQueue();
}

void MsgProc::timerCallback()
{
    tick();

    // The timer runs only while there is something to move, wait for or close; handleMessage
    // starts it again with the next request.
    if (isIdle())
        stopTimer();
}

bool MsgProc::isIdle() const
{
    // A window left cancelled or finished is closed by the next tick.
    return pending.empty() && inFlight.empty()
        && (progress == nullptr || progress->getState() == TransferProgressSink::noWindow);
}

void MsgProc::moveRequestsToQueue()
{
    // With maxInFlight 2, one request in flight and three pending, one request moves and two stay
    // pending until a reply finishes the oldest.
    while (! pending.empty() && inFlight.size() < static_cast<std::size_t> (maxInFlight))
    {
        auto request = pending.front();
        pending.pop_front();

        if (request->code == REQ_GET_BANK_LIST && queue.stopped)
        {
            // A fresh start after a give-up: nothing old may be resent.
            queue.stopped = false;
            queue.Clear();
        }

        SysExPayload payload;
        if (! request->buildPayload (payload))
            continue;   // finished at once: nothing to send, nothing to wait for

        if (queue.PutQueue (payload) != 0)
        {
            // Not in the queue, so no reply can ever finish it: end the sequence.
            SynthLog ("%s: request %d not queued\n", "MsgProc::moveRequestsToQueue", request->code);
            // reportError clears both lists and the queue, so this popped request and any still
            // pending are all dropped.
            reportError ({});
            return;
        }

        inFlight.push_back (request);
        ++queuedRequests;
    }
}

//==============================================================================
bool MsgProc::updateProgress()
{
    // With no window nothing holds requests back, so every tick moves them.
    if (progress == nullptr)
        return true;

    // Both lists are counted: two patch gets in flight and one burn pending give transfers 2,
    // burns 1 and all 3.
    int transfers = 0, burns = 0, all = 0;
    for (const auto* requests : { &inFlight, &pending })
        for (const auto& request : *requests)
        {
            ++all;
            if (request->code == REQ_GET_PATCH_CONTENT || request->code == REQ_SET_PATCH_CONTENT)
                ++transfers;
            else if (request->code == REQ_BURN_PATCH)
                ++burns;
        }

    switch (progress->getState())
    {
        // The abort is posted rather than handled here, so the clearing runs in handleMessage
        // after this tick; no requests move now.
        case TransferProgressSink::cancelPressed:
            progress->showRecoverText();
            progress->close (TransferProgressSink::running);
            postMessage (new AbortSendingMessage());
            return false;

        case TransferProgressSink::finished:
            progress->close (TransferProgressSink::running);
            return false;

        // The window opens only once a request exists, and it opens with the transfer count.
        case TransferProgressSink::noWindow:
            if (all > 0)
                progress->show (transfers);
            break;

        default:
            break;
    }

    progress->update (transfers, burns, all);
    return true;
}

//==============================================================================
void MsgProc::handleMessage (const juce::Message& message)
{
    // Posted messages arrive as const; the dispatcher owns their handling.
    auto& posted = const_cast<juce::Message&> (message);

    if (dynamic_cast<AbortSendingMessage*> (&posted) != nullptr)
        handleAbort();
    else if (auto* request = dynamic_cast<ComnReqMessage*> (&posted))
    {
        pending.emplace_back (request);

        // A dispatcher built with runTimer false moves requests only when tick is called from
        // outside.
        if (runsTimer && ! isTimerRunning())
            startTimer (1);
    }
    else if (auto* response = dynamic_cast<CommRespMessage*> (&posted))
        handleResponse (*response);
}

void MsgProc::handleAbort()
{
    // Checked before clearing, because the clear removes the burn this depends on.
    if (isBurnPending())
        postStatusText (DispatcherText::transferInterrupted);

    clearAllQueues();

    auto* unitLink = getLink ("check the unit after a Cancel");
    const bool present = unitLink != nullptr && unitLink->isDevicePresent();

    // Only a unit that is still present is sent this request.
    if (present)
        postMessage (new ReqLeaveSlienceMsg());

    listeners.call ([present] (Listener& l) { l.transferCancelled (present); });
}

void MsgProc::handleResponse (CommRespMessage& response)
{
    // A negative generation marks a response that did not come from the queue; it skips the
    // generation and head checks.
    const bool fromQueue = response.queueGeneration >= 0;

    // From before the queues were last cleared: its request is gone.
    if (fromQueue && response.queueGeneration != queue.getGeneration())
        return;

    // The queue kept its head: this reply answers nothing in flight, and the
    // queue's resend or give-up decides what happens next.
    if (fromQueue && ! response.retiredHead)
        return;

    // A reply's code is its request's code plus one: a reply with code 11 matches an oldest
    // request of code 10.
    const bool isOldest = ! inFlight.empty() && inFlight.front()->code == response.code - 1;

    if (! isOldest)
    {
        // An error (the queue's give-up stops the queue) or a reply the queue
        // took for a request the dispatcher does not have: nothing would ever
        // move again, so end the sequence.
        if (response.error != 0 || fromQueue)
        {
            SynthLog ("%s: response %d matches no request in flight\n", "MsgProc::handleResponse", response.code);
            // Text is passed only for errors; empty text lets reportError choose between the burn
            // and communication messages.
            reportError (response.error != 0 ? response.text : juce::String());
        }
        return;
    }

    // Held across the callback and the handling: either may clear the queues.
    ComnReqMessage::Ptr request = inFlight.front();

    // Error replies skip the isAnsweredBy test and go straight to the callback or the error
    // handling below.
    if (response.error == 0)
    {
        if (! request->isAnsweredBy (response))
        {
            if (fromQueue)
            {
                SynthLog ("%s: reply %d retired a request it does not answer\n", "MsgProc::handleResponse", response.code);
                reportError ({});
            }
            return;
        }
    }

    if (request->responseCallback)
    {
        // A callback that returns false keeps its request in flight for further replies.
        if (request->responseCallback (&response))
            finish (request.get());
        return;
    }

    // Error 1 ends the whole sequence; any other nonzero error finishes only this request, and the
    // rest go on.
    if (response.error == 1)
    {
        reportError (response.text);
        return;
    }

    if (response.error != 0)
    {
        finish (request.get());
        return;
    }

    // When a queue reply is not applied the queue has already retired its head, so nothing could
    // finish the request and the sequence ends; a directly posted reply just leaves the request in
    // flight.
    if (request->applyReply (response, *this))
        finish (request.get());
    else if (fromQueue)
        reportError ({});
}

void MsgProc::finish (ComnReqMessage* request)
{
    // Only the oldest request is removed; one no longer at the front, for example after a clear,
    // is ignored.
    if (! inFlight.empty() && inFlight.front().get() == request)
        inFlight.pop_front();
}

UnitBankTarget* MsgProc::findUnitBank (const void* bankObject)
{
    if (bankObject == nullptr)
        return nullptr;

    if (unitBanks == nullptr)
    {
        // The reply goes on without that bank instead of failing the sequence.
        reportUnwiredHook ("MsgProc::findUnitBank", "no unit-bank finder; the reply's bank is left out");
        return nullptr;
    }

    return unitBanks->findUnitBank (bankObject);
}

void MsgProc::bankListReceived (int mode, const juce::StringArray& names)
{
    listeners.call ([mode, &names] (Listener& l) { l.bankListReceived (mode, names); });
}

//==============================================================================
void MsgProc::reportError (juce::String text)
{
    // Chosen before clearing: transferInterrupted while a burn is in either list, else
    // communicationError.
    if (text.isEmpty())
        text = isBurnPending() ? DispatcherText::transferInterrupted : DispatcherText::communicationError;

    postStatusText (text);

    if (progress != nullptr && progress->getState() == TransferProgressSink::windowShown)
        progress->close (TransferProgressSink::finished);

    clearAllQueues();

    // The queues are cleared before the disconnect, which DispatcherLink expects to find them
    // empty.
    if (auto* unitLink = getLink ("drop the connection"))
        unitLink->disconnectAndReset();
}

std::vector<ComnReqMessage::Ptr> MsgProc::getRequests() const
{
    // In-flight requests first, then pending ones, each oldest first.
    std::vector<ComnReqMessage::Ptr> requests (inFlight.begin(), inFlight.end());
    requests.insert (requests.end(), pending.begin(), pending.end());
    return requests;
}

bool MsgProc::isBurnPending() const
{
    const auto isBurn = [] (const ComnReqMessage::Ptr& request) { return request->code == REQ_BURN_PATCH; };
    return std::any_of (inFlight.begin(), inFlight.end(), isBurn)
        || std::any_of (pending.begin(), pending.end(), isBurn);
}

void MsgProc::clearRequests()
{
    // Moved out first: releasing a request may run its callback's destructor,
    // which may post or clear again.
    auto flying = std::move (inFlight);
    auto waiting = std::move (pending);
    // A moved-from deque is valid but unspecified, so both members are cleared explicitly to leave
    // them empty.
    inFlight.clear();
    pending.clear();
    flying.clear();
    waiting.clear();
}

void MsgProc::clearRequestsForLink()
{
    // Checked before clearRequests removes the burn this depends on.
    if (isBurnPending())
        postStatusText (DispatcherText::transferInterrupted);

    clearRequests();
}

DispatcherLink* MsgProc::getLink (const char* forWhat) const
{
    if (link == nullptr)
    {
        SynthLog ("%s: the dispatcher has no link (%s)\n", "MsgProc::getLink", forWhat);
        // Logs and asserts but still returns null; every caller here checks the result.
        jassertfalse;
    }
    return link;
}

void MsgProc::connectedDeviceChanged (const HardwareVersionRecord& record)
{
    listeners.call ([&record] (Listener& l) { l.connectedDeviceChanged (record); });
}

void MsgProc::clearAllQueues()
{
    clearRequests();
    // The request lists are emptied before the shared queue.
    queue.Clear();
}

void clearAllQueues()
{
    // Goes through getInstance, so with no dispatcher installed it clears the fallback.
    MsgProc::getInstance()->clearAllQueues();
}
