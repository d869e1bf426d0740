/*
 * Tests the request dispatcher against a queue that sends through a fake transport. Each test
 * posts requests, advances the dispatcher and the queue tick by tick, and feeds framed replies
 * back through the queue's receive path. It then checks what was sent, counted, shown, logged or
 * handed to the bank applier. The fixture wires the dispatcher to a fake link, a recording applier
 * and a listener, and routes status texts into a list so retries, give-ups and cancels can be
 * compared as exact sequences. Two standalone tests check the byte layout of every request type
 * and that both timers stop once nothing waits.
 */
#include "link/dispatch/MsgProc.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"
#include "fakes/FakeSysExTransport.h"
#include "fakes/FakeTransferProgress.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "fakes/FakeDispatcherLink.h"
#include "fakes/RecordingBankApplier.h"
#include "link/LinkWiring.h"
#include "support/LogCapture.h"
#include "support/Payloads.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The dispatcher over a queue whose frames go nowhere: replies are handed to
// the queue as the link would, and both step only when the test ticks them.
class Dispatcher : public ::testing::Test
{
protected:
    // The fake link counts disconnects and asks devicePresent each time, so a test can flip that
    // field between runs. The listener turns cancel and bank-list notices into short strings that
    // tests compare as one array.
    void SetUp() override
    {
        unitLink.onDisconnect = [this] { ++disconnects; };
        unitLink.devicePresent = [this] { return devicePresent; };
        // Cancelling records "reload" when the device is present and "reset" when it is not; the
        // cancel test expects each in turn.
        panes.onCancelled = [this] (bool present) { events.add (present ? "reload" : "reset"); };
        panes.onBankList = [this] (int mode, const juce::StringArray& names)
        {
            events.add ("banks " + juce::String (mode) + " " + names.joinIntoString (","));
        };
        wiring = wireLink ({ &proc, nullptr, &unitLink, &applier });
        proc.addListener (&panes);
        // The sink lambda captures this, so TearDown removes it before the fixture goes away.
        setStatusTextSink ([this] (const juce::String& text) { statusTexts.add (text); });
    }

    void TearDown() override
    {
        setStatusTextSink (nullptr);
        proc.removeListener (&panes);
        wiring = nullptr;
        // TEST_F cases may switch the line, so it is put back to false here and no test inherits
        // another's selection.
        selectLine (false);
    }

    // Pumping right after posting delivers the request to the dispatcher, so it is pending before
    // the next step.
    void post (ComnReqMessage* request)
    {
        proc.postMessage (request);
        pumpMessages();
    }

    /** One millisecond: the dispatcher fills the queue, the queue sends. */
    void step (int ticks = 1)
    {
        // The dispatcher ticks first, so whatever it moves into the queue is sent within the same
        // tick.
        for (int i = 0; i < ticks; ++i)
        {
            proc.tick();
            queue.tick();
        }
        pumpMessages();
    }

    // The reply goes through the same framing, text conversion and RecvFrame path as a received
    // frame. The queue therefore decides whether it answers its head request before anything
    // reaches the dispatcher.
    void reply (const Bytes& payload)
    {
        const auto frame = SysExFrame::build (payload);
        const auto text = SysExFrame::textOf (frame.data(), frame.size());
        queue.RecvFrame (text.data(), text.size());
        pumpMessages();
    }

    // Returns the payload most recently handed to the transport, or an empty one when nothing has
    // been sent.
    Bytes lastSent() const
    {
        const auto sent = transport.payloads();
        return sent.empty() ? Bytes() : sent.back();
    }

    // Declaration order is construction order. The queue needs the transport, and the dispatcher
    // needs the queue and the progress sink, so these members must keep this order.
    FakeSysExTransport transport;
    // The last argument is false here and true in the timer test, which lets its timers run on
    // their own; this fixture steps by hand instead.
    SysExMessageQueue queue { &transport, {}, false };
    FakeTransferProgress progress;
    MsgProc proc { queue, &progress, false };
    RecordingBankApplier applier;
    FakeDispatcherLink unitLink;
    FakeDispatcherListener panes;
    std::unique_ptr<LinkWiring> wiring;
    juce::StringArray statusTexts, events;
    int disconnects = 0;
    bool devicePresent = true;
};

// One row per request type: a factory for a fresh request, the line to select and the exact raw
// payload expected from buildPayload.
struct PayloadCase
{
    const char* name;
    std::function<ComnReqMessage*()> make;
    int burnByte;
    bool morda;
    Bytes expected;   // empty: nothing is sent
};

// Appends count copies of value to head; for example, ({ 52, 0 }, 300, 0x42) yields 302 bytes.
Bytes withData (Bytes head, std::size_t count, uint8_t value)
{
    head.insert (head.end(), count, value);
    return head;
}
}

TEST (DispatcherPayloads, AreBuiltAsTheUnitReadsThem)
{
    static const uint8_t three[] = { 7, 8, 9 };
    // 5120 bytes of 0x11, then three 32-bit words low byte first (16 becomes 0x10,0,0,0), then
    // four 0xEE bytes: 5136 bytes in all.
    static const Bytes mordaWithBlock = []
    {
        Bytes bytes (5120, 0x11);
        for (uint32_t word : { 12u + 4u, 0xA1u, 0xB2u })
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back (static_cast<uint8_t> (word >> shift));
        bytes.insert (bytes.end(), 4, 0xEE);
        return bytes;
    }();

    juce::SparseSet<int> slots;
    // SparseSet ranges are half-open, so the set holds 2, 3 and 9. The cover, insert and swap
    // payloads end with exactly those three bytes.
    slots.addRange ({ 2, 4 });
    slots.addRange ({ 9, 10 });

    // Each payload begins with its request code and a zero. Favourite ids go low byte first
    // (0x0405 becomes 5,4), and rename names follow bank and slot with no terminator. Writes with
    // no data expect an empty payload, which means buildPayload must return false.
    const std::vector<PayloadCase> cases {
        { "patch list of multi records", [] { return new ReqGetPatchListMsg (0x82, nullptr, nullptr); }, 0, false, { 2, 0, 0x82 } },
        { "read patch", [] { return new ReqUploadMsg (9, 5, 0, nullptr); }, 0, false, { 4, 0, 9, 5 } },
        { "write first-line patch", [] { return new ReqDownloadMsg (3, 4, three, 3, nullptr); }, 0, false, { 6, 0, 3, 4, 7, 8, 9 } },
        { "write second-line patch with its block",
          [] { return new ReqDownloadMsg (8, 1, mordaWithBlock.data(), static_cast<int> (mordaWithBlock.size()), nullptr); },
          0, true, payloadOf (6, joined ({ 8, 1 }, mordaWithBlock)) },
        { "write of nothing", [] { return new ReqDownloadMsg (3, 4, nullptr, 0, nullptr); }, 0, false, {} },
        { "write of a multi record", [] { return new ReqSetMultiPatchMsg (2, 6, three, 3, nullptr); }, 0, false, { 34, 0, 2, 6, 7, 8, 9 } },
        { "write of an empty multi record", [] { return new ReqSetMultiPatchMsg (2, 6, nullptr, 0, nullptr); }, 0, false, {} },
        { "rename", [] { return new ReqRenameMsg (0x81, 3, "Ab", static_cast<TarqaBank*> (nullptr)); }, 0, false, { 8, 0, 0x81, 3, 'A', 'b' } },
        { "cover", [slots] { auto* r = new ReqCoverPatchMsg(); r->targetBank = 1; r->targetSlot = 30; r->sourceBank = 2; r->slots = slots; return r; },
          0, false, { 14, 0, 1, 30, 2, 2, 3, 9 } },
        { "insert", [slots] { return new ReqInsertPatchMsg (4, 5, slots, static_cast<TarqaBank*> (nullptr)); }, 0, false, { 16, 0, 4, 5, 2, 3, 9 } },
        { "swap", [slots] { return new ReqSwapPatchMsg (4, 20, slots, static_cast<TarqaBank*> (nullptr)); }, 0, false, { 18, 0, 4, 20, 2, 3, 9 } },
        { "burn", [] { return new ReqBurnPatchMsg(); }, 0, false, { 20, 0 } },
        { "burn with its byte", [] { return new ReqBurnPatchMsg (2); }, 2, false, { 20, 0, 2 } },
        { "favourites", [] { return new ReqSetFavMsg ({ 0x0081, 0x0405 }); }, 0, false, { 30, 0, 0x81, 0, 5, 4 } },
        { "read micro-tuning", [] { return new ReqGetMicroTuning (31, nullptr); }, 0, false, { 36, 0, 31 } },
        { "write micro-tuning", [] { return new ReqSetMicroTuning (three, 3, 4); }, 0, false, { 38, 0, 4, 7, 8, 9 } },
        { "write phrase", [] { return new ReqSetArpPhrase (Bytes (300, 0x42)); }, 0, true, withData ({ 52, 0 }, 300, 0x42) },
        { "version", [] { return new ReqGetHardwareVer ([] (CommRespMessage*) { return true; }); }, 0, false, { 40, 0 } },
    };

    for (const auto& c : cases)
    {
        // Only the rows marked morda select the other line, and that selection changes the payload
        // built for the same request type.
        selectLine (c.morda);
        ComnReqMessage::Ptr request (c.make());
        SysExPayload payload;
        // The return value says whether anything is to be sent; the payload is compared only when
        // it is true.
        const bool sends = request->buildPayload (payload);

        EXPECT_EQ (sends, ! c.expected.empty()) << c.name;
        if (sends)
        {
            EXPECT_EQ (payload.raw(), c.expected) << c.name;
        }
    }
    // This is a plain TEST with no TearDown, so it restores the line itself.
    selectLine (false);
}

TEST_F (Dispatcher, KeepsAtMost31InFlightAndMovesOneOnPerFinishedRequest)
{
    // All 40 are posted before a single pump, so the first step finds every one of them pending.
    for (int i = 0; i < 40; ++i)
        proc.postMessage (new ReqKeepSlienceMsg());
    pumpMessages();

    // One step moves 31 of the 40 into the queue and leaves 9 pending.
    step();
    EXPECT_EQ (proc.getInFlightCount(), 31);
    EXPECT_EQ (proc.getPendingCount(), 9);
    EXPECT_EQ (queue.getQueuedCount(), 31);

    // Answering the oldest request drops in-flight to 30. The next step refills it to 31 from the
    // pending 9, leaving 8.
    reply (payloadOf (25));
    EXPECT_EQ (proc.getInFlightCount(), 30);
    step();
    EXPECT_EQ (proc.getInFlightCount(), 31);
    EXPECT_EQ (proc.getPendingCount(), 8);
}

TEST_F (Dispatcher, WriteOfNothingIsFinishedWithoutBlockingTheNextRequest)
{
    // A download with no bytes builds no payload. It is finished on the spot, so only the
    // keep-silence request goes out and stays in flight.
    post (new ReqDownloadMsg (13, 4, nullptr, 0, nullptr));
    post (new ReqKeepSlienceMsg());
    step();

    EXPECT_EQ (proc.getInFlightCount(), 1);
    EXPECT_EQ (lastSent(), payloadOf (24));

    reply (payloadOf (25));
    EXPECT_EQ (proc.getInFlightCount(), 0);
    EXPECT_TRUE (statusTexts.isEmpty());
}

TEST_F (Dispatcher, RequestThatCannotBeQueuedEndsTheSequenceWithTheCommunicationError)
{
    post (new ReqKeepSlienceMsg());
    // The phrase alone is buildCapacity bytes, so with its code bytes it cannot be queued. The
    // whole sequence then ends: one communication error, one disconnect, and the keep-silence
    // request before it is dropped as well.
    post (new ReqSetArpPhrase (Bytes (SysExMessageQueue::buildCapacity, 1)));
    post (new ReqLeaveSlienceMsg());
    step();

    EXPECT_EQ (statusTexts, juce::StringArray (DispatcherText::communicationError));
    EXPECT_EQ (disconnects, 1);
    EXPECT_EQ (proc.getInFlightCount() + proc.getPendingCount(), 0);
    EXPECT_EQ (queue.getQueuedCount(), 0);
}

TEST_F (Dispatcher, ReplyTheQueueDoesNotTakeChangesNothingAndTheRequestWaitsForItsOwn)
{
    auto bank = std::make_unique<TarqaDat>();
    int token = 0;
    auto* unitBank = reinterpret_cast<TarqaBank*> (&token);   // stands for the unit's bank object
    // Calls on this pointer are recorded under the name "unit", so the expected call strings read
    // "unit ...".
    applier.name (unitBank, "unit");

    struct Case { const char* name; std::function<ComnReqMessage*()> make; Bytes wrong, right; };
    const std::vector<Case> cases {
        { "read with another slot", [&bank] { return new ReqUploadMsg (3, 5, 7, bank.get()); },
          payloadOf (5, { 3, 6, 1, 2, 3 }), payloadOf (5, { 3, 5, 1, 2, 3 }) },
        { "write confirmation one byte too long", [unitBank] { static const uint8_t b[] = { 1 }; return new ReqDownloadMsg (2, 9, b, 1, unitBank); },
          payloadOf (7, { 2, 9, 0 }), payloadOf (7, { 2, 9 }) },
        { "rename confirmation of another bank", [unitBank] { return new ReqRenameMsg (1, 4, "New", unitBank); },
          payloadOf (9, { 0, 4 }), payloadOf (9, { 1, 4 }) },
        { "insert confirmation of another slot", [unitBank] { return new ReqInsertPatchMsg (1, 4, {}, unitBank); },
          payloadOf (17, { 1, 5 }), payloadOf (17, { 1, 4 }) },
    };

    for (const auto& c : cases)
    {
        applier.calls.clear();
        // Every case first sends a wrong reply, which must leave the request in flight and queued,
        // touch no bank and call no applier. Then the right reply must retire it without any
        // status text.
        post (c.make());
        step();

        const auto before = bank->getTarqaPatchData (7, nullptr);
        reply (c.wrong);
        EXPECT_EQ (proc.getInFlightCount(), 1) << c.name;
        EXPECT_EQ (queue.getQueuedCount(), 1) << c.name;
        EXPECT_TRUE (applier.calls.isEmpty()) << c.name;
        EXPECT_EQ (bank->getTarqaPatchData (7, nullptr), before) << c.name;

        reply (c.right);
        EXPECT_EQ (proc.getInFlightCount(), 0) << c.name;
        EXPECT_EQ (queue.getQueuedCount(), 0) << c.name;
        EXPECT_TRUE (statusTexts.isEmpty()) << c.name;
    }

    // Only the read case writes slot 7; its right reply carries three data bytes after bank and
    // slot, and the bank reports 3.
    EXPECT_EQ (bank->getTarqaPatchData (7, nullptr), 3);
    // The calls are cleared at the start of every case, so this sees only the last case: the
    // insert confirmation applied once with an empty slot set.
    EXPECT_EQ (applier.calls, juce::StringArray ("unit inserted 1 4 {}"));
}

TEST_F (Dispatcher, GiveUpShowsTheBurnTextWhileABurnIsPendingAndTheCommunicationTextOtherwise)
{
    struct Case { bool burn; const char* text; };
    // With a burn pending, a give-up shows the transfer-interrupted text; otherwise it shows the
    // communication error.
    for (const auto& c : { Case { false, DispatcherText::communicationError }, Case { true, DispatcherText::transferInterrupted } })
    {
        statusTexts.clear();
        disconnects = 0;
        // A give-up leaves the queue stopped and the progress fake changed, so both are reset
        // before the second case.
        queue.stopped = false;
        progress.reset();

        post (new ReqKeepSlienceMsg());
        if (c.burn)
            post (new ReqBurnPatchMsg());
        post (new ReqLeaveSlienceMsg());

        transport.silent = true;
        // Four waits of defaultTimeoutTicks each, plus one tick, cover the three retries and the
        // final expiry that ends the sequence.
        step (4 * SysExMessageQueue::defaultTimeoutTicks + 1);

        const juce::StringArray expected { "Retry 1/3.", "Retry 2/3.", "Retry 3/3.", c.text };
        EXPECT_EQ (statusTexts, expected);
        EXPECT_EQ (disconnects, 1);
        EXPECT_EQ (proc.getInFlightCount() + proc.getPendingCount(), 0);
    }
}

TEST_F (Dispatcher, GiveUpForARequestTheDispatcherNoLongerHasStillEndsTheSequence)
{
    post (new ReqKeepSlienceMsg());
    step();
    proc.clearRequests();   // the queue's ring keeps the request

    transport.silent = true;
    // The give-up still reaches the communication error and a disconnect, even though the
    // dispatcher no longer holds the request.
    step (4 * SysExMessageQueue::defaultTimeoutTicks + 1);

    EXPECT_TRUE (statusTexts.contains (DispatcherText::communicationError));
    EXPECT_EQ (disconnects, 1);
}

TEST_F (Dispatcher, ReplyThatTheQueueTookForARequestTheDispatcherLacksEndsTheSequence)
{
    post (new ReqKeepSlienceMsg());
    step();
    proc.clearRequests();

    // The queue accepts this reply as the answer to its head. The dispatcher has nothing to match
    // it with, so it ends the sequence with the communication error.
    reply (payloadOf (25));
    EXPECT_EQ (statusTexts, juce::StringArray (DispatcherText::communicationError));
}

namespace
{
// The destructor sets this flag, so the test can tell the moment the last owner, the callback's
// capture, lets go.
bool markerDestroyed = false;
struct Marker { ~Marker() { markerDestroyed = true; } };
}

TEST_F (Dispatcher, CallbackThatClearsEveryQueueKeepsItsOwnRequestAlive)
{
    markerDestroyed = false;
    bool wasAliveAfterClearing = false;
    auto marker = std::make_shared<Marker>();

    // reportError clears every queue, including the request whose callback is running. The capture
    // must still be alive inside the callback and be released only after it returns.
    post (new ReqGetHardwareVer ([this, marker, &wasAliveAfterClearing] (CommRespMessage*)
    {
        proc.reportError ({});
        wasAliveAfterClearing = ! markerDestroyed;
        return true;
    }));
    // From here on the callback's copy is the only owner of the marker.
    marker.reset();
    step();

    reply (payloadOf (41, { 0x23, 1, 5, 0, 0x56, 4 }));
    EXPECT_TRUE (wasAliveAfterClearing);
    EXPECT_TRUE (markerDestroyed) << "released once the handling is over";
    // The error reported from inside the callback causes exactly one disconnect.
    EXPECT_EQ (disconnects, 1);
}

TEST_F (Dispatcher, ReplyRetiredBeforeTheQueuesWereClearedAnswersNothingAfterwards)
{
    auto bank = std::make_unique<TarqaDat>();
    post (new ReqUploadMsg (0, 1, 1, bank.get()));
    step();

    // The reply is on its way to the dispatcher when Cancel empties everything.
    const auto frame = SysExFrame::build (payloadOf (5, { 0, 1, 9, 9 }));
    const auto text = SysExFrame::textOf (frame.data(), frame.size());
    queue.RecvFrame (text.data(), text.size());
    // The reply is already received when the queues are emptied, so it must not be applied later.
    proc.clearAllQueues();

    // A new sequence is under way before the old reply is handled.
    ComnReqMessage::Ptr keep (new ReqKeepSlienceMsg());
    proc.handleMessage (*keep);
    proc.tick();
    pumpMessages();

    // The stale reply neither ends the new sequence nor answers its keep-silence request, and the
    // bank slot stays 0.
    EXPECT_TRUE (statusTexts.isEmpty());
    EXPECT_EQ (proc.getInFlightCount(), 1);
    EXPECT_EQ (bank->getTarqaPatchData (1, nullptr), 0);
}

TEST_F (Dispatcher, CancelWarnsOfThePendingBurnEmptiesTheQueuesAndLetsTheUnitLeaveItsSilence)
{
    for (bool present : { true, false })
    {
        devicePresent = present;
        statusTexts.clear();
        events.clear();

        post (new ReqKeepSlienceMsg());
        post (new ReqBurnPatchMsg());
        post (new ReqLeaveSlienceMsg());
        step();
        // The pending burn opens the progress window exactly once before the cancel.
        ASSERT_EQ (progress.shownWith.size(), 1u);

        // The state is read on the next step, which performs the cancel.
        progress.state = TransferProgressSink::cancelPressed;
        step();

        EXPECT_EQ (progress.recoverTexts, 1);
        EXPECT_EQ (progress.closedWith, std::vector<int> { TransferProgressSink::running });
        EXPECT_EQ (statusTexts, juce::StringArray (DispatcherText::transferInterrupted));
        EXPECT_EQ (queue.getQueuedCount(), 0);

        // With the device present, only the leave-silence request survives the cancel, so the unit
        // is told to leave silence. Without the device, nothing is left at all.
        const auto left = proc.getRequests();
        if (present)
        {
            ASSERT_EQ (left.size(), 1u);
            EXPECT_EQ (left[0]->code, REQ_LEAVE_SLIENCE);
            EXPECT_EQ (events, juce::StringArray ("reload"));
        }
        else
        {
            EXPECT_TRUE (left.empty());
            EXPECT_EQ (events, juce::StringArray ("reset"));
        }

        // Both calls leave the dispatcher and the progress fake empty for the next iteration.
        proc.clearAllQueues();
        progress.reset();
    }
}

TEST_F (Dispatcher, ProgressWindowOpensForTheQueuedTransfersAndFollowsTheCounts)
{
    auto bank = std::make_unique<TarqaDat>();
    post (new ReqUploadMsg (0, 1, 1, bank.get()));
    post (new ReqUploadMsg (0, 2, 2, bank.get()));
    post (new ReqBurnPatchMsg());
    step();

    // The window opens with 2, the number of uploads; the burn is not counted in that figure.
    EXPECT_EQ (progress.shownWith, std::vector<int> { 2 });
    EXPECT_EQ (progress.lastUpdate, (std::vector<int> { 2, 1, 3 }));

    reply (payloadOf (5, { 0, 1, 4, 4 }));
    step();
    // Answering one upload lowers the first and last of the three values by one and leaves the
    // middle one as it was.
    EXPECT_EQ (progress.lastUpdate, (std::vector<int> { 1, 1, 2 }));

    // Once the fake reports finished, the next step closes the window exactly once.
    progress.state = TransferProgressSink::finished;
    step();
    EXPECT_EQ (progress.closedWith, std::vector<int> { TransferProgressSink::running });
}

TEST_F (Dispatcher, RepliesFillTheObjectsTheirRequestsName)
{
    auto bank = std::make_unique<TarqaDat>();
    auto multi = std::make_unique<MultiTarqaDat>();
    auto image = std::make_unique<UnitBackupImage>();
    FavFile favourites;
    Bytes phrase;

    post (new ReqGetBankListMsg (1));
    post (new ReqGetPatchListMsg (0x81, nullptr, nullptr, 1, &favourites));
    post (new ReqUploadMsg (2, 3, 40, bank.get()));
    post (new ReqGetMultiPatchMsg (1, 3, 41, multi.get()));
    post (new ReqGetFavMsg (&favourites));
    post (new ReqGetMicroTuning (5, image->microTunings));
    post (new ReqGetArpPhrase (&phrase));
    step();

    // The names reply is the bank byte followed by one 18-byte, zero-padded record per name.
    Bytes names { 0x81 };
    for (const char* name : { "One", "Two" })
    {
        Bytes record (18, 0);
        std::copy_n (name, 3, record.begin());
        names.insert (names.end(), record.begin(), record.end());
    }

    // Replies arrive in posting order, one per request. The bank list "A:B:" reaches the listener
    // as names A and B for mode 1.
    reply (payloadOf (1, { 'A', ':', 'B', ':' }));
    reply (payloadOf (3, names));
    reply (payloadOf (5, { 2, 3, 10, 11, 12 }));
    reply (payloadOf (33, { 1, 3, 20, 21 }));
    // Favourite ids come low byte first: 0x81,0 gives 0x0081 and 5,4 gives 0x0405.
    reply (payloadOf (29, { 0x81, 0, 5, 4 }));
    // Micro-tuning 5 receives four bytes, so its length is 4 and its last byte is 4.
    reply (payloadOf (37, { 5, 1, 2, 3, 4 }));
    reply (payloadOf (51, { 9, 8, 7 }));

    EXPECT_EQ (proc.getInFlightCount(), 0);
    EXPECT_EQ (events, juce::StringArray ("banks 1 A,B"));
    ASSERT_EQ (favourites.patchNames.count (0x81 - 110), 1u);
    EXPECT_EQ (favourites.patchNames[0x81 - 110], juce::StringArray ("One", "Two"));
    EXPECT_EQ (bank->getTarqaPatchData (40, nullptr), 3);
    EXPECT_EQ (multi->getTarqaMultiData (41, nullptr), 2);
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 0x0081, 0x0405 }));
    EXPECT_EQ (image->microTunings[5].length, 4u);
    EXPECT_EQ (image->microTunings[5].data[3], 4);
    EXPECT_EQ (phrase, (Bytes { 9, 8, 7 }));
}

TEST_F (Dispatcher, ConfirmationsReachTheUnitsBankObjects)
{
    int tokens[2] = {};
    auto* single = reinterpret_cast<TarqaBank*> (&tokens[0]);   // stand for the unit's bank objects
    auto* multi = reinterpret_cast<MultiTarqaBank*> (&tokens[1]);
    applier.name (single, "single");
    applier.name (multi, "multi");
    static const uint8_t bytes[] = { 1, 2, 3, 4 };
    juce::SparseSet<int> slots;
    // The half-open range holds slots 6 and 7, which the expected call strings show as {6,7}.
    slots.addRange ({ 6, 8 });

    post (new ReqGetPatchListMsg (4, single, nullptr));
    post (new ReqGetPatchListMsg (0x82, nullptr, multi));
    post (new ReqDownloadMsg (4, 9, bytes, 4, single));
    post (new ReqRenameMsg (0x82, 5, "Multi", multi));
    auto* cover = new ReqCoverPatchMsg();
    cover->targetBank = 0x82;
    cover->targetSlot = 10;
    cover->sourceBank = 0x83;
    cover->slots = slots;
    cover->multiTarget = multi;
    post (cover);
    post (new ReqSwapPatchMsg (4, 20, slots, single));
    post (new ReqSetMultiPatchMsg (2, 7, bytes, 4, multi));
    step();

    reply (payloadOf (3, { 4, 'X', 0 }));
    reply (payloadOf (3, { 0x82, 'Y', 0 }));
    reply (payloadOf (7, { 4, 9 }));
    reply (payloadOf (9, { 0x82, 5 }));
    reply (payloadOf (15, { 0x82, 10 }));
    reply (payloadOf (19, { 4, 20 }));
    reply (payloadOf (35, { 2, 7 }));

    // The multi banks 0x82 and 0x83 reach the applier as 2 and 3, while single bank 4 stays 4.
    // Part names show slot -1.
    const juce::StringArray expected {
        "single names 4 -1 X",
        "multi names 2 -1 Y",
        "single storeTarqa 4 9 4",
        "multi rename 2 5 Multi",
        "multi copied 2 10 3:{6,7}",
        "single swapped 4 20 {6,7}",
        "multi multiTarqa -1 7 4",
    };
    EXPECT_EQ (applier.calls, expected);
    EXPECT_TRUE (statusTexts.isEmpty());
}

// Without a finder no reply can reach a bank object; that is a wiring error
// and must be said, not silently swallowed.
TEST_F (Dispatcher, ReplyNamingABankWithoutAFinderIsDroppedAndReported)
{
    int token = 0;
    auto* single = reinterpret_cast<TarqaBank*> (&token);
    applier.name (single, "single");
    // With no finder set, the reply has no way to reach the named bank object.
    proc.setUnitBankFinder (nullptr);
    // Log lines are captured for the duration of the test, and a failure prints all of them.
    LogCapture log;

    post (new ReqGetPatchListMsg (4, single, nullptr));
    step();
    reply (payloadOf (3, { 4, 'X', 0 }));

    EXPECT_TRUE (applier.calls.isEmpty());
    EXPECT_TRUE (log.contains ("MsgProc::findUnitBank: nothing is wired")) << log.lines().joinIntoString (" | ");
}

// An idle program must not be woken every millisecond: both timers run only
// while something waits on them, and stop again once it is answered or given up.
TEST (DispatcherTimers, RunOnlyWhileARequestWaits)
{
    FakeSysExTransport transport;
    // With true passed to both, the timers run on their own, so the test pumps until a condition
    // holds instead of ticking.
    SysExMessageQueue queue { &transport, {}, true };
    FakeTransferProgress progress;
    MsgProc proc { queue, &progress, true };

    const auto bothIdle = [&] { return ! proc.isTicking() && ! queue.isTicking(); };
    EXPECT_TRUE (bothIdle());

    for (const bool answered : { true, false })
    {
        proc.postMessage (new ReqKeepSlienceMsg());
        // The ASSERT stops the run if the request never reaches the queue.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return queue.getQueuedCount() == 1; }));
        EXPECT_TRUE (proc.isTicking());
        EXPECT_TRUE (queue.isTicking());
        EXPECT_FALSE (queue.isReleasingMemory()) << "a new request puts off handing back memory";

        if (answered)
        {
            const auto frame = SysExFrame::build (payloadOf (RESP_KEEP_SLIENCE, {}));
            const auto text = SysExFrame::textOf (frame.data(), frame.size());
            queue.RecvFrame (text.data(), text.size());
        }
        else
        {
            // What a give-up leaves: the head stays, but nothing is resent.
            queue.stopped = true;
            proc.clearRequests();
        }

        // Both the answered and the given-up case must bring both timers to a stop and start the
        // memory release.
        ASSERT_TRUE (pumpMessagesUntil (bothIdle)) << (answered ? "answered" : "given up");
        EXPECT_EQ (proc.getInFlightCount(), 0);
        EXPECT_TRUE (queue.isReleasingMemory());

        // The queue is un-stopped and emptied so the next case starts as if new.
        queue.stopped = false;
        queue.Clear();
    }

    // Memory goes back once, a while after the last request, and nothing runs after that.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! queue.isReleasingMemory(); }));
    EXPECT_TRUE (bothIdle());
}
