#include "link/dispatch/MsgProc.h"

#include "link/unit/InstrumentBankApplier.h"
#include "link/protocol/RequestMessages.h"
#include "link/dispatch/ResponseCallbacks.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/unit/UnitOperations.h"
#include "link/dispatch/TransferProgressSink.h"
#include "banks/FavFile.h"
#include "banks/MultiTarqaDat.h"
#include "banks/SharedState.h"
#include "banks/StatusText.h"
#include "banks/TarqaDat.h"
#include "banks/UnitBackupImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
std::mutex instanceLock;
std::unique_ptr<MsgProc> ownInstance;
MsgProc* installedInstance = nullptr;

void appendSlots (SysExPayload& payload, const juce::SparseSet<int>& slots)
{
    for (int r = 0; r < slots.getNumRanges(); ++r)
    {
        const auto range = slots.getRange (r);
        for (int slot = range.getStart(); slot < range.getEnd(); ++slot)
            payload.appendByte (slot);
    }
}

// The argument bytes a reply repeats from its request, as the queue compares
// them: bank (or index) and slot, each one byte on the wire.
struct ArgumentBytes
{
    int count = 0;
    uint8_t bytes[2] = {};
};

ArgumentBytes argumentsOf (const ComnReqMessage& request)
{
    ArgumentBytes args;
    const auto add = [&args] (int value) { args.bytes[args.count++] = static_cast<uint8_t> (value); };

    if (auto* l = dynamic_cast<const ReqGetPatchListMsg*> (&request))        { add (l->bank); }
    else if (auto* u = dynamic_cast<const ReqUploadMsg*> (&request))         { add (u->bank); add (u->slot); }
    else if (auto* d = dynamic_cast<const ReqDownloadMsg*> (&request))       { add (d->bank); add (d->slot); }
    else if (auto* n = dynamic_cast<const ReqRenameMsg*> (&request))         { add (n->bank); add (n->slot); }
    else if (auto* c = dynamic_cast<const ReqCoverPatchMsg*> (&request))     { add (c->targetBank); add (c->targetSlot); }
    else if (auto* i = dynamic_cast<const ReqInsertPatchMsg*> (&request))    { add (i->bank); add (i->slot); }
    else if (auto* w = dynamic_cast<const ReqSwapPatchMsg*> (&request))      { add (w->bank); add (w->slot); }
    else if (auto* g = dynamic_cast<const ReqGetMultiPatchMsg*> (&request))  { add (g->bank); add (g->slot); }
    else if (auto* m = dynamic_cast<const ReqSetMultiPatchMsg*> (&request))  { add (m->bank); add (m->slot); }
    else if (auto* t = dynamic_cast<const ReqGetMicroTuning*> (&request))    { add (t->index); }
    else if (auto* v = dynamic_cast<const ReqSetMicroTuning*> (&request))    { add (v->index); }
    return args;
}

ArgumentBytes argumentsOf (const CommRespMessage& response)
{
    ArgumentBytes args;
    const auto add = [&args] (int value) { args.bytes[args.count++] = static_cast<uint8_t> (value); };

    if (auto* r = dynamic_cast<const RespGetPatchListMsg*> (&response))       { add (r->bank); }
    else if (auto* u = dynamic_cast<const RespUploadMsg*> (&response))        { add (u->bank); add (u->slot); }
    else if (auto* b = dynamic_cast<const RespBankSlotMsg*> (&response))      { add (b->bank); add (b->slot); }
    else if (auto* m = dynamic_cast<const RespGetMultiPatchMsg*> (&response)) { add (m->bank); add (m->slot); }
    else if (auto* t = dynamic_cast<const RespGetMicroTuning*> (&response))   { add (t->index); }
    else if (auto* s = dynamic_cast<const RespSetMicroTuning*> (&response))   { add (s->index); }
    return args;
}

// The same rule as the queue's: as many argument bytes as the reply code
// repeats must be equal.
bool answers (const ArgumentBytes& request, const CommRespMessage& response)
{
    const auto compared = replyArgumentBytesCompared (response.code);
    if (compared <= 0)
        return compared == 0;

    const auto replied = argumentsOf (response);
    if (replied.count < compared || request.count < compared)
        return false;

    return std::memcmp (replied.bytes, request.bytes, static_cast<std::size_t> (compared)) == 0;
}
}

//==============================================================================
MsgProc* MsgProc::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    if (installedInstance != nullptr)
        return installedInstance;

    if (ownInstance == nullptr)
    {
        SynthLog ("%s: no dispatcher is wired; one without a window stands in\n", "MsgProc::getInstance");
        jassertfalse;
        ownInstance = std::make_unique<MsgProc> (*SysExMessageQueue::GetInstance(), nullptr);
    }

    return ownInstance.get();
}

void MsgProc::deleteInstance()
{
    std::unique_ptr<MsgProc> doomed;
    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        doomed = std::move (ownInstance);
    }
}

void MsgProc::setInstance (MsgProc* dispatcher)
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    installedInstance = dispatcher;
}

MsgProc::MsgProc (SysExMessageQueue& queueToUse, TransferProgressSink* progressSink, bool runTimer)
    : queue (queueToUse), progress (progressSink)
{
    queue.setResponsePoster ([this] (CommRespMessage::Ptr response) { postMessage (response.get()); });

    if (runTimer)
        startTimer (1);
}

MsgProc::~MsgProc()
{
    stopTimer();
    queue.setResponsePoster ({});

    const std::lock_guard<std::mutex> guard (instanceLock);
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

void MsgProc::moveRequestsToQueue()
{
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

        const auto burnByte = request->code == REQ_BURN_PATCH ? burnArgument.exchange (0) : 0;

        SysExPayload payload;
        if (! buildPayload (*request, burnByte, payload))
            continue;   // finished at once: nothing to send, nothing to wait for

        if (queue.PutQueue (payload) != 0)
        {
            // Not in the queue, so no reply can ever finish it: end the sequence.
            SynthLog ("%s: request %d not queued\n", "MsgProc::moveRequestsToQueue", request->code);
            reportError ({});
            return;
        }

        inFlight.push_back (request);
        ++queuedRequests;
    }
}

bool MsgProc::buildPayload (const ComnReqMessage& request, int burnByte, SysExPayload& payload)
{
    payload = SysExPayload (request.code);
    const bool morda = g_isMordaLine.load();

    switch (request.code)
    {
        case REQ_GET_BANK_LIST:
        case REQ_KEEP_SLIENCE:
        case REQ_LEAVE_SLIENCE:
        case REQ_GET_FAV:
        case REQ_GET_HARDWARE_VER:
        case REQ_CODE_42:
        case REQ_GET_ARP_PHRASE:
            return true;

        case REQ_GET_PATCH_LIST:
            if (auto* r = dynamic_cast<const ReqGetPatchListMsg*> (&request))
            {
                payload.appendByte (r->bank);
                return true;
            }
            return false;

        case REQ_GET_PATCH_CONTENT:
            if (auto* r = dynamic_cast<const ReqUploadMsg*> (&request))
            {
                payload.appendByte (r->bank).appendByte (r->slot);
                return true;
            }
            return false;

        case REQ_GET_MULTI_PATCH:
            if (auto* r = dynamic_cast<const ReqGetMultiPatchMsg*> (&request))
            {
                payload.appendByte (r->bank).appendByte (r->slot);
                return true;
            }
            return false;

        case REQ_SET_PATCH_CONTENT:
            if (auto* r = dynamic_cast<const ReqDownloadMsg*> (&request))
            {
                // No bytes: an empty part (or a refused patch) would erase the unit's slot.
                if (r->length <= 0)
                    return false;

                payload.appendByte (r->bank).appendByte (r->slot);
                payload.appendBytes (morda ? r->mordaData : r->tarqaData, static_cast<std::size_t> (r->length));

                if (morda && r->extension != nullptr && r->extension->isPresent())
                {
                    const auto& block = *r->extension;
                    for (auto word : { block.blockLength, block.word1, block.word2 })
                        for (int shift = 0; shift < 32; shift += 8)
                            payload.appendByte (static_cast<int> ((word >> shift) & 0xFF));
                    payload.appendBytes (block.extra.get(), block.extraLength);
                }
                return true;
            }
            return false;

        case REQ_SET_PATCH_NAME:
            if (auto* r = dynamic_cast<const ReqRenameMsg*> (&request))
            {
                payload.appendByte (r->bank).appendByte (r->slot);
                const auto name = r->name.toStdString();
                payload.appendBytes (name.data(), name.size());
                return true;
            }
            return false;

        case REQ_COVER_PATCH:
            if (auto* r = dynamic_cast<const ReqCoverPatchMsg*> (&request))
            {
                payload.appendByte (r->targetBank).appendByte (r->targetSlot).appendByte (r->sourceBank);
                appendSlots (payload, r->slots);
                return true;
            }
            return false;

        case REQ_INSERT_PATCH:
            if (auto* r = dynamic_cast<const ReqInsertPatchMsg*> (&request))
            {
                payload.appendByte (r->bank).appendByte (r->slot);
                appendSlots (payload, r->slots);
                return true;
            }
            return false;

        case REQ_SWAP_PATCH:
            if (auto* r = dynamic_cast<const ReqSwapPatchMsg*> (&request))
            {
                payload.appendByte (r->bank).appendByte (r->slot);
                appendSlots (payload, r->slots);
                return true;
            }
            return false;

        case REQ_BURN_PATCH:
            if (burnByte > 0)
                payload.appendByte (burnByte);
            return true;

        case REQ_SET_FAV:
            if (auto* r = dynamic_cast<const ReqSetFavMsg*> (&request))
            {
                for (auto id : r->ids)
                    payload.appendU16 (id);
                return true;
            }
            return false;

        case REQ_SET_MULTI_PATCH:
            if (auto* r = dynamic_cast<const ReqSetMultiPatchMsg*> (&request))
            {
                // As for a patch: an empty record would erase the unit's multi.
                if (r->length <= 0)
                    return false;

                payload.appendByte (r->bank).appendByte (r->slot);
                payload.appendBytes (morda ? r->mordaData : r->tarqaData, static_cast<std::size_t> (r->length));
                return true;
            }
            return false;

        case REQ_GET_MICRO_TUNING:
            if (auto* r = dynamic_cast<const ReqGetMicroTuning*> (&request))
            {
                payload.appendByte (r->index);
                return true;
            }
            return false;

        case REQ_SET_MICRO_TUNING:
            if (auto* r = dynamic_cast<const ReqSetMicroTuning*> (&request))
            {
                payload.appendByte (r->index);
                payload.appendBytes (r->data, static_cast<std::size_t> (std::max (0, r->length)));
                return true;
            }
            return false;

        case REQ_SET_ARP_PHRASE:
            if (auto* r = dynamic_cast<const ReqSetArpPhrase*> (&request))
            {
                payload.appendBytes (r->phrase);
                return true;
            }
            return false;

        default:
            return false;
    }
}

//==============================================================================
bool MsgProc::updateProgress()
{
    if (progress == nullptr)
        return true;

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
        case TransferProgressSink::cancelPressed:
            progress->showRecoverText();
            progress->close (TransferProgressSink::running);
            postMessage (new AbortSendingMessage());
            return false;

        case TransferProgressSink::finished:
            progress->close (TransferProgressSink::running);
            return false;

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
        pending.emplace_back (request);
    else if (auto* response = dynamic_cast<CommRespMessage*> (&posted))
        handleResponse (*response);
}

void MsgProc::handleAbort()
{
    if (isBurnPending())
        postStatusText (DispatcherText::transferInterrupted);

    clearAllQueues();

    auto* unitLink = getLink ("check the unit after a Cancel");
    const bool present = unitLink != nullptr && unitLink->isDevicePresent();

    if (present)
        postMessage (new ReqLeaveSlienceMsg());

    listeners.call ([present] (Listener& l) { l.transferCancelled (present); });
}

void MsgProc::handleResponse (CommRespMessage& response)
{
    const bool fromQueue = response.queueGeneration >= 0;

    // From before the queues were last cleared: its request is gone.
    if (fromQueue && response.queueGeneration != queue.getGeneration())
        return;

    // The queue kept its head: this reply answers nothing in flight, and the
    // queue's resend or give-up decides what happens next.
    if (fromQueue && ! response.retiredHead)
        return;

    const bool isOldest = ! inFlight.empty() && inFlight.front()->code == response.code - 1;

    if (! isOldest)
    {
        // An error (the queue's give-up stops the queue) or a reply the queue
        // took for a request the dispatcher does not have: nothing would ever
        // move again, so end the sequence.
        if (response.error != 0 || fromQueue)
        {
            SynthLog ("%s: response %d matches no request in flight\n", "MsgProc::handleResponse", response.code);
            reportError (response.error != 0 ? response.text : juce::String());
        }
        return;
    }

    // Held across the callback and the handling: either may clear the queues.
    ComnReqMessage::Ptr request = inFlight.front();

    if (response.error == 0)
    {
        if (! answers (argumentsOf (*request), response))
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
        if (request->responseCallback (&response))
            finish (request.get());
        return;
    }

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

    if (applyResponse (*request, response))
        finish (request.get());
    else if (fromQueue)
        reportError ({});
}

void MsgProc::finish (ComnReqMessage* request)
{
    if (! inFlight.empty() && inFlight.front().get() == request)
        inFlight.pop_front();
}

// The built-in handling of a matching reply with error 0; false keeps the request.
bool MsgProc::applyResponse (ComnReqMessage& request, CommRespMessage& response)
{
    const bool morda = g_isMordaLine.load();

    switch (response.code)
    {
        case RESP_GET_BANK_LIST:
        {
            auto* q = dynamic_cast<ReqGetBankListMsg*> (&request);
            auto* r = dynamic_cast<RespGetBankListMsg*> (&response);
            if (q != nullptr && r != nullptr && ! r->names.isEmpty()
                && (q->deliveryMode == 0 || q->deliveryMode == 1))
                listeners.call ([q, r] (Listener& l) { l.bankListReceived (q->deliveryMode, r->names); });
            return true;
        }

        case RESP_GET_PATCH_LIST:
        {
            auto* q = dynamic_cast<ReqGetPatchListMsg*> (&request);
            auto* r = dynamic_cast<RespGetPatchListMsg*> (&response);
            if (q == nullptr || r == nullptr || r->names.isEmpty())
                return true;

            if (q->deliveryMode == 0 && bankApplier != nullptr)
            {
                if (q->singleTarget != nullptr)
                    bankApplier->setPatchNames (*q->singleTarget, q->bank, r->names);
                else if (q->multiTarget != nullptr)
                    bankApplier->setPatchNames (*q->multiTarget, q->bank & 0x7F, r->names);
            }
            else if (q->deliveryMode == 1 && q->favTarget != nullptr)
            {
                q->favTarget->setPatchNames (q->bank, r->names);
            }
            return true;
        }

        case RESP_GET_PATCH_CONTENT:
        {
            auto* q = dynamic_cast<ReqUploadMsg*> (&request);
            auto* r = dynamic_cast<RespUploadMsg*> (&response);
            if (q == nullptr || r == nullptr || q->target == nullptr)
                return true;

            if (r->isMordaLine)
            {
                q->target->setMordaPatchData (q->targetSlot, r->patchBytes(), r->length);
                q->target->setPatchExtension (q->targetSlot, r->extension.get());
            }
            else
            {
                q->target->setTarqaPatchData (q->targetSlot, r->patchBytes(), r->length);
            }
            return true;
        }

        case RESP_SET_PATCH_CONTENT:
        {
            auto* q = dynamic_cast<ReqDownloadMsg*> (&request);
            if (q != nullptr && q->instrumentBank != nullptr && bankApplier != nullptr)
            {
                if (morda)
                    bankApplier->storeMordaPatchData (*q->instrumentBank, q->bank, q->slot, q->mordaData, q->length);
                else
                    bankApplier->storeTarqaPatchData (*q->instrumentBank, q->bank, q->slot, q->tarqaData, q->length);
            }
            return true;
        }

        case RESP_SET_PATCH_NAME:
        case RESP_SET_PATCH_CATEGORY:
        case RESP_SET_PATCH_COLOR:
        case RESP_SET_PATCH_AUTHOR:
        {
            auto* q = dynamic_cast<ReqRenameMsg*> (&request);
            if (q != nullptr && bankApplier != nullptr)
            {
                if (q->singleBank != nullptr)
                    bankApplier->updatePatchName (*q->singleBank, q->bank, q->slot, q->name);
                else if (q->multiBank != nullptr)
                    bankApplier->updatePatchName (*q->multiBank, q->bank & 0x7F, q->slot, q->name);
            }
            return true;
        }

        case RESP_COVER_PATCH:
        {
            auto* q = dynamic_cast<ReqCoverPatchMsg*> (&request);
            if (q != nullptr && bankApplier != nullptr)
            {
                if (q->singleTarget != nullptr)
                    bankApplier->applyCopiedNames (*q->singleTarget, q->singleSource, q->targetBank, q->targetSlot,
                                                   q->sourceBank, q->slots);
                else if (q->multiTarget != nullptr)
                    bankApplier->applyCopiedNames (*q->multiTarget, q->multiSource, q->targetBank & 0x7F, q->targetSlot,
                                                   q->sourceBank & 0x7F, q->slots);
            }
            return true;
        }

        case RESP_INSERT_PATCH:
        {
            auto* q = dynamic_cast<ReqInsertPatchMsg*> (&request);
            if (q != nullptr && bankApplier != nullptr)
            {
                if (q->singleBank != nullptr)
                    bankApplier->applyInsertedNames (*q->singleBank, q->bank, q->slot, q->slots);
                else if (q->multiBank != nullptr)
                    bankApplier->applyInsertedNames (*q->multiBank, q->bank & 0x7F, q->slot, q->slots);
            }
            return true;
        }

        case RESP_SWAP_PATCH:
        {
            auto* q = dynamic_cast<ReqSwapPatchMsg*> (&request);
            if (q != nullptr && bankApplier != nullptr)
            {
                if (q->singleBank != nullptr)
                    bankApplier->applySwappedNames (*q->singleBank, q->bank, q->slot, q->slots);
                else if (q->multiBank != nullptr)
                    bankApplier->applySwappedNames (*q->multiBank, q->bank & 0x7F, q->slot, q->slots);
            }
            return true;
        }

        case RESP_GET_FAV:
        {
            auto* q = dynamic_cast<ReqGetFavMsg*> (&request);
            auto* r = dynamic_cast<RespGetFavMsg*> (&response);
            if (q != nullptr && r != nullptr && q->target != nullptr)
                q->target->setFavouriteIds (r->ids.data(), static_cast<int> (r->ids.size()));
            return true;
        }

        case RESP_GET_MULTI_PATCH:
        {
            auto* q = dynamic_cast<ReqGetMultiPatchMsg*> (&request);
            auto* r = dynamic_cast<RespGetMultiPatchMsg*> (&response);
            if (q != nullptr && r != nullptr && q->target != nullptr)
            {
                if (morda)
                    q->target->setMordaMultiData (q->targetSlot, r->data, r->length);
                else
                    q->target->setTarqaMultiData (q->targetSlot, r->data, r->length);
            }
            return true;
        }

        case RESP_SET_MULTI_PATCH:
        {
            auto* q = dynamic_cast<ReqSetMultiPatchMsg*> (&request);
            if (q != nullptr && q->instrumentBank != nullptr && bankApplier != nullptr)
            {
                if (morda)
                    bankApplier->setMordaMultiData (*q->instrumentBank, q->slot, q->mordaData, q->length);
                else
                    bankApplier->setTarqaMultiData (*q->instrumentBank, q->slot, q->tarqaData, q->length);
            }
            return true;
        }

        case RESP_GET_MICRO_TUNING:
        {
            auto* q = dynamic_cast<ReqGetMicroTuning*> (&request);
            auto* r = dynamic_cast<RespGetMicroTuning*> (&response);
            if (q != nullptr && r != nullptr && q->records != nullptr
                && r->index >= 0 && r->index < UnitBackupImage::numMicroTunings)
            {
                auto& record = q->records[r->index];
                const auto length = juce::jlimit (0, MicroTuningRecord::capacityBytes, r->length);
                std::memcpy (record.data, r->data, static_cast<std::size_t> (length));
                record.length = static_cast<uint32_t> (length);
            }
            return true;
        }

        case RESP_GET_ARP_PHRASE:
        {
            auto* q = dynamic_cast<ReqGetArpPhrase*> (&request);
            auto* r = dynamic_cast<RespGetArpPhrase*> (&response);
            if (q != nullptr && r != nullptr && q->target != nullptr)
                *q->target = r->phrase;
            return true;
        }

        case RESP_SET_MICRO_TUNING:
        case RESP_SET_PATCH_CONTENT_TMP:
        case RESP_SELECT_PATCH:
        case RESP_BURN_PATCH:
        case RESP_KEEP_SLIENCE:
        case RESP_SET_FAV:
        case RESP_CODE_43:
        case RESP_SET_ARP_PHRASE:
            return true;

        default:
            // 27 and 41 always come with a callback; nothing else is handled here.
            return false;
    }
}

//==============================================================================
void MsgProc::reportError (juce::String text)
{
    if (text.isEmpty())
        text = isBurnPending() ? DispatcherText::transferInterrupted : DispatcherText::communicationError;

    postStatusText (text);

    if (progress != nullptr && progress->getState() == TransferProgressSink::windowShown)
        progress->close (TransferProgressSink::finished);

    clearAllQueues();

    if (auto* unitLink = getLink ("drop the connection"))
        unitLink->disconnectAndReset();
}

std::vector<ComnReqMessage::Ptr> MsgProc::getRequests() const
{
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
    inFlight.clear();
    pending.clear();
    flying.clear();
    waiting.clear();
}

void MsgProc::clearRequestsForLink()
{
    if (isBurnPending())
        postStatusText (DispatcherText::transferInterrupted);

    clearRequests();
}

DispatcherLink* MsgProc::getLink (const char* forWhat) const
{
    if (link == nullptr)
    {
        SynthLog ("%s: the dispatcher has no link (%s)\n", "MsgProc::getLink", forWhat);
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
    queue.Clear();
}

void clearAllQueues()
{
    MsgProc::getInstance()->clearAllQueues();
}
