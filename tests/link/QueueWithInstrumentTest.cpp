/*
 * Runs the program's SysExMessageQueue against an InProcessInstrumentLink that hosts a simulated
 * instrument. The tests cover reads, writes, slicing, resends, give-ups and the program's
 * real-timer setup. The fixture owns a hand-moved clock, nowMs, that the link reads. It collects
 * replies through the queue's callback and status texts through the status sink, both under one
 * mutex because the instrument answers on its own thread. run ticks the queue, and whenever a new
 * frame has gone out, it waits for the link to go idle so the answer is in before the next tick.
 * becomeSilent moves the clock past the link's silence window.
 */
#include "link/protocol/ResponseMessages.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "banks/state/StatusText.h"
#include "sim/InProcessInstrumentLink.h"
#include "support/LineScope.h"
#include "support/Payloads.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// The program's queue against the simulated instrument on its own thread,
// with time driven by hand: ticks for the queue, milliseconds for the link's
// receive-silence clock and the instrument.
class QueueWithInstrument : public ::testing::Test
{
protected:
    // The status sink is set before anything can send, so every "Retry n/3." text is captured.
    void SetUp() override
    {
        // The sink can be called from the link's thread, so it takes the same lock as the response
        // callback.
        setStatusTextSink ([this] (const juce::String& text)
        {
            const std::lock_guard<std::mutex> guard (lock);
            statusTexts.add (text);
        });
        link.connectTo (queue);
        useModel (1);
    }

    void TearDown() override
    {
        // The receiver is detached first. The queue is declared after the link, so it is destroyed
        // before it, and the link must not call into it by then.
        link.setReceiver (nullptr);
        setStatusTextSink (nullptr);
        // Undoes any selectLine(true) made by useModel for models 5 and above.
        selectLine (false);
    }

    void useModel (int model)
    {
        // Models 5 and up use the other line. In the instrument tests, model 5 gives 21-byte patch
        // records instead of 18.
        selectLine (model >= 5);
        link.withInstrument ([model] (SimulatedInstrument& unit)
        {
            unit.setModel (model);
            // Content is filled after the model is set, in the same order the instrument tests
            // use.
            unit.fillWithTestContent();
        });
    }

    void useSliceSize (int bytes)
    {
        // The queue's sliceSize and the unit's slicing are set to the same value.
        queue.sliceSize = bytes;
        link.withInstrument ([bytes] (SimulatedInstrument& unit) { unit.setSliceSize (bytes); });
    }

    // PutQueue returns 0 when it accepts the payload. An ASSERT in a void helper ends only the
    // helper, so the test keeps going after a refused put.
    void put (const Bytes& payload) { ASSERT_EQ (queue.PutQueue (SysExPayload (payload)), 0); }

    /** Ticks, letting the instrument answer after each one. */
    void run (int tickCount)
    {
        for (int i = 0; i < tickCount; ++i)
        {
            // One tick is one step of the queue's own clock. Its time-outs fall 5000 ticks after a
            // send, as UnansweredVersionRequestGivesUpAtTheFirstExpiry shows. nowMs does not move
            // with ticks.
            queue.tick();
            // A change in the program's frame count means a request, slice or acknowledgement went
            // out. Waiting for the link to go idle lets the instrument's answer arrive before the
            // queue ticks again.
            if (link.framesFromProgram().size() != framesSeen)
            {
                framesSeen = link.framesFromProgram().size();
                // If the wait fails, the helper returns at once and skips the rest of its ticks.
                ASSERT_TRUE (link.waitForIdle());
            }
        }
    }

    void runUntilEmpty (int maxTicks = 20000)
    {
        // The queue count is checked only between batches of 100 ticks, so up to 99 extra ticks
        // can run after it empties. The limit is 200 batches.
        for (int i = 0; i < maxTicks && queue.getQueuedCount() > 0; i += 100)
            run (100);
        ASSERT_EQ (queue.getQueuedCount(), 0);
    }

    // 5001 ms puts the last received frame just over 5 s in the past, which is what the link's
    // receive-silence test looks for.
    void becomeSilent() { nowMs += 5001; }

    template <typename Response>
    Response* lastResponse()
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Returns nullptr when the newest response is of another type. A test that expects, say, a
        // RespUploadMsg therefore fails if anything else came last.
        return responses.empty() ? nullptr : dynamic_cast<Response*> (responses.back().get());
    }

    std::size_t responseCount()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return responses.size();
    }

    // Atomic because the link reads it through the lambda below, possibly from its own thread.
    std::atomic<int64_t> nowMs { 1000000 };
    InProcessInstrumentLink link { 1, [this] { return nowMs.load(); } };
    std::mutex lock;
    std::vector<CommRespMessage::Ptr> responses;
    juce::StringArray statusTexts;
    // This queue gets false as a third argument; the real-timer test leaves it out. Here the
    // fixture drives it only through tick().
    SysExMessageQueue queue { &link, [this] (CommRespMessage::Ptr response)
                              {
                                  const std::lock_guard<std::mutex> guard (lock);
                                  responses.push_back (response);
                              }, false };
    // Frame count at the last check in run, so only new frames trigger a wait.
    std::size_t framesSeen = 0;
};
}

TEST_F (QueueWithInstrument, ReadsNamesAndPatchesThroughSlicesOf128)
{
    put (payloadOf (0));
    put (payloadOf (2, { 3 }));
    put (payloadOf (4, { 3, 5 }));
    runUntilEmpty();

    // One response for each put, in put order.
    ASSERT_EQ (responseCount(), 3u);
    const std::lock_guard<std::mutex> guard (lock);
    auto* banks = dynamic_cast<RespGetBankListMsg*> (responses[0].get());
    auto* names = dynamic_cast<RespGetPatchListMsg*> (responses[1].get());
    auto* patch = dynamic_cast<RespUploadMsg*> (responses[2].get());
    ASSERT_TRUE (banks != nullptr && names != nullptr && patch != nullptr);

    // Model 1 has 8 banks, as BankNamesFollowTheModel also shows.
    EXPECT_EQ (banks->names.size(), 8);
    ASSERT_EQ (names->names.size(), 128);
    // Test names follow "<bank letter>-<slot>", so slot 127 of bank 3 is "D-127".
    EXPECT_EQ (names->names[127], "D-127");

    // withInstrument hands back the lambda's result, here the stored bytes of bank 3, slot 5.
    const auto expected = link.withInstrument ([] (SimulatedInstrument& unit) { return unit.memory.patches[3][5]; });
    ASSERT_EQ (patch->length, static_cast<int> (expected.size()));
    EXPECT_EQ (0, std::memcmp (patch->patchBytes(), expected.data(), expected.size()));
}

TEST_F (QueueWithInstrument, WritesAndReadsBackThroughSlicesOf128)
{
    const auto patch = link.withInstrument ([] (SimulatedInstrument& unit) { return unit.makePatch ("Fresh", 9); });
    // Write request: code 6, bank 2, slot 40, then the patch bytes.
    auto write = payloadOf (6, { 2, 40 });
    write.insert (write.end(), patch.begin(), patch.end());
    put (write);
    // The read of the same slot is queued behind the write, so it must see the new bytes.
    put (payloadOf (4, { 2, 40 }));
    runUntilEmpty();

    EXPECT_EQ (link.withInstrument ([] (SimulatedInstrument& unit) { return unit.patchName (2, 40); }), "Fresh");
    auto* read = lastResponse<RespUploadMsg>();
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (Bytes (read->patchBytes(), read->patchBytes() + read->length), patch);
}

TEST_F (QueueWithInstrument, PhraseTravelsBothWaysInSlicesOf8192)
{
    useModel (5);
    useSliceSize (8192);

    Bytes phrase (20000);
    // i × 13, cut to 8 bits, varies the bytes so a misplaced or repeated slice changes the result.
    for (std::size_t i = 0; i < phrase.size(); ++i)
        phrase[i] = static_cast<uint8_t> (i * 13);
    auto write = payloadOf (52);
    write.insert (write.end(), phrase.begin(), phrase.end());
    // The write payload is 20002 bytes (code, 0, phrase). At 8192 per slice that is 8192 + 8192 +
    // 3618, so three slices.
    put (write);
    put (payloadOf (50));
    runUntilEmpty();

    const auto slicesIn = link.withInstrument ([] (SimulatedInstrument& unit)
    {
        int slices = 0;
        for (const auto& frame : unit.framesIn)
            slices += frame.size() >= 2 && frame[0] == 22 ? 1 : 0;
        return slices;
    });
    EXPECT_EQ (slicesIn, 3);

    auto* read = lastResponse<RespGetArpPhrase>();
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->phrase, phrase);
}

TEST_F (QueueWithInstrument, DroppedReplyIsResentOnceTheLinkIsSilent)
{
    put (payloadOf (24));
    runUntilEmpty();   // the unit has just spoken

    // Only the next reply is dropped.
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.dropReplies = 1; });
    // Rename bank 0, slot 7 to "Re": code 8, bank, slot, then the name bytes.
    put (payloadOf (8, { 0, 7, 'R', 'e' }));
    // The first tick sends; 5000 more take the queue past its time-out. nowMs has not moved since
    // the reply to 24, so the link still counts that reply as recent.
    run (1 + 5000);
    EXPECT_EQ (responseCount(), 1u);
    EXPECT_TRUE (statusTexts.isEmpty()) << "a frame arrived within 5 s: wait, do not resend";

    becomeSilent();
    run (5000);
    // Exactly one resend, after which the rename went through.
    EXPECT_EQ (statusTexts, juce::StringArray ("Retry 1/3."));
    EXPECT_EQ (queue.getQueuedCount(), 0);
    EXPECT_NE (lastResponse<RespRenameMsg>(), nullptr);
    EXPECT_EQ (link.withInstrument ([] (SimulatedInstrument& unit) { return unit.patchName (0, 7); }), "Re");
}

TEST_F (QueueWithInstrument, FourLostRepliesEndInAGiveUp)
{
    // The first try and all three resends are lost.
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.dropReplies = 4; });
    put (payloadOf (24));
    run (1);
    // Each round makes the link silent, then runs one time-out's worth of ticks: three resends,
    // then the give-up on the fourth.
    for (int expiry = 0; expiry < 4; ++expiry)
    {
        becomeSilent();
        run (5000);
    }

    EXPECT_EQ (statusTexts, juce::StringArray ({ "Retry 1/3.", "Retry 2/3.", "Retry 3/3." }));
    // The give-up and the unit's answer to the leave request can arrive on the link's thread in
    // either order. The loop waits for both, for at most 1000 rounds.
    for (int i = 0; i < 1000 && responseCount() < 2; ++i)
    {
        ASSERT_TRUE (link.waitForIdle());
        run (1);
    }
    {
        // The give-up and, in either order, the unit's answer to the leave
        // request sent with it, which retires nothing.
        const std::lock_guard<std::mutex> guard (lock);
        ASSERT_EQ (responses.size(), 2u);
        // Code 25 answers request 24 and code 27 answers the leave request 26, so the code tells
        // the two responses apart.
        const auto& giveUp = responses[0]->code == 25 ? responses[0] : responses[1];
        const auto& left = responses[0]->code == 25 ? responses[1] : responses[0];
        EXPECT_EQ (giveUp->code, 25);
        EXPECT_EQ (giveUp->error, 1);
        EXPECT_EQ (left->code, 27);
        EXPECT_FALSE (left->retiredHead);
    }
    EXPECT_EQ (link.withInstrument ([] (SimulatedInstrument& unit) { return unit.requestCodes(); }),
               (std::vector<int> { 24, 24, 24, 24, 26 })) << "four tries, then the leave request once";
}

TEST_F (QueueWithInstrument, UnansweredVersionRequestGivesUpAtTheFirstExpiry)
{
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.neverAnswer = { 40 }; });
    put (payloadOf (40));
    // The first tick sends. The time-out then falls on the 5000th tick, so after 4999 ticks there
    // is still no response.
    run (4999);
    EXPECT_EQ (responseCount(), 0u);
    run (1);
    ASSERT_EQ (responseCount(), 1u);
    // Version request 40 gets a give-up (41, error 1) at its first expiry and no "Retry" text.
    EXPECT_EQ (lastResponse<CommRespMessage>()->code, 41);
    EXPECT_EQ (lastResponse<CommRespMessage>()->error, 1);
    EXPECT_TRUE (statusTexts.isEmpty());
}

TEST_F (QueueWithInstrument, ChatterDelaysResendsAndTheGiveUpButNeverHoldsThemForever)
{
    link.withInstrument ([] (SimulatedInstrument& unit)
    {
        unit.faults.neverAnswer = { 8 };
        // The unit sends a frame every 1000 ms, so the link never goes 5 s without hearing one.
        unit.faults.chatterEveryMs = 1000;
    });
    put (payloadOf (8, { 0, 1, 'X' }));

    // Each simulated second moves the clock 1000 ms, waits for the chatter frame, then runs 1000
    // ticks. This keeps ticks and milliseconds in step.
    const auto chatterFor = [this] (int seconds)
    {
        for (int second = 0; second < seconds; ++second)
        {
            nowMs += 1000;
            ASSERT_TRUE (link.waitForIdle());
            run (1000);
        }
    };

    // The time-out, then one more while frames keep arriving.
    chatterFor (9);
    EXPECT_EQ (responseCount(), 0u) << "chatter is not an answer";
    EXPECT_TRUE (statusTexts.isEmpty());
    EXPECT_EQ (queue.getQueuedCount(), 1);

    // The tenth second brings the first resend, two queue time-outs after the put, even though
    // chatter keeps arriving.
    chatterFor (1);
    EXPECT_EQ (statusTexts, juce::StringArray ("Retry 1/3."));

    // Each later resend waits as long, then the give-up follows as for silence.
    chatterFor (24);
    // After 34 seconds nothing has answered the request.
    EXPECT_EQ (responseCount(), 0u);
    chatterFor (1);
    EXPECT_EQ (statusTexts, juce::StringArray ({ "Retry 1/3.", "Retry 2/3.", "Retry 3/3." }));
    {
        // Among the chatter, the give-up.
        const std::lock_guard<std::mutex> guard (lock);
        // Code 9 answers rename request 8. Error 1 marks the give-up, which must come exactly
        // once.
        const auto giveUps = std::count_if (responses.begin(), responses.end(),
                                            [] (const CommRespMessage::Ptr& r) { return r->code == 9 && r->error == 1; });
        EXPECT_EQ (giveUps, 1);
    }
}

// name labels failures, fault sets up one bad reply, and request is the payload that meets it.
struct RecoverCase { const char* name; std::function<void (SimulatedInstrument&)> fault; Bytes request; };

class Recovers : public QueueWithInstrument, public ::testing::WithParamInterface<RecoverCase> {};

TEST_P (Recovers, ByTheResendAfterABadReply)
{
    // Chatter is off, so silence depends only on becomeSilent moving nowMs.
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.chatterEveryMs = 0; });
    link.withInstrument (GetParam().fault);
    put (GetParam().request);
    // The bad reply is refused, so the request is still queued after its time-out.
    run (1 + 4999);
    EXPECT_EQ (queue.getQueuedCount(), 1) << GetParam().name;

    // sliceFault is cleared by hand so the resend gets whole slices. The test relies on the other
    // cases' faults not touching the resend's reply.
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.sliceFault = SimulatedInstrument::SliceFault::none; });
    becomeSilent();
    // One tick sends the resend. After waiting for its answer, 100 ticks leave room to finish
    // slicing.
    run (1);
    ASSERT_TRUE (link.waitForIdle());
    run (100);
    EXPECT_EQ (queue.getQueuedCount(), 0) << GetParam().name;
    EXPECT_EQ (statusTexts, juce::StringArray ("Retry 1/3.")) << GetParam().name;
}

// Every case must fail only its first reply and pass at the one resend, hence exactly one "Retry
// 1/3.". "wrong echo" flips bit 0 of the echoed bank byte. The two mutations make the reply one
// byte too long or cut it to three bytes.
INSTANTIATE_TEST_SUITE_P (Faults, Recovers, ::testing::Values (
    RecoverCase { "wrong checksum", [] (SimulatedInstrument& unit) { unit.faults.corruptCrc = 1; }, payloadOf (24) },
    RecoverCase { "wrong echo", [] (SimulatedInstrument& unit)
                  { unit.faults.mutateNextReply = [] (Bytes& reply) { reply[2] ^= 1; }; }, payloadOf (4, { 2, 3 }) },
    RecoverCase { "write reply one byte long", [] (SimulatedInstrument& unit)
                  { unit.faults.mutateNextReply = [] (Bytes& reply) { reply.push_back (0); }; }, payloadOf (6, { 2, 3, 1, 2, 3 }) },
    RecoverCase { "reply shorter than its fields", [] (SimulatedInstrument& unit)
                  { unit.faults.mutateNextReply = [] (Bytes& reply) { reply.resize (3); }; }, payloadOf (8, { 2, 3, 'x' }) },
    RecoverCase { "oversized slice", [] (SimulatedInstrument& unit)
                  { unit.faults.sliceFault = SimulatedInstrument::SliceFault::oversized; }, payloadOf (4, { 2, 3 }) },
    RecoverCase { "slice count 0", [] (SimulatedInstrument& unit)
                  { unit.faults.sliceFault = SimulatedInstrument::SliceFault::zeroCount; }, payloadOf (4, { 2, 3 }) },
    RecoverCase { "slice index beyond count", [] (SimulatedInstrument& unit)
                  { unit.faults.sliceFault = SimulatedInstrument::SliceFault::indexBeyondCount; }, payloadOf (4, { 2, 3 }) }));

TEST_F (QueueWithInstrument, OutOfOrderSliceIsDroppedAndTheReplyStillCompletes)
{
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.faults.sliceFault = SimulatedInstrument::SliceFault::outOfOrder; });
    put (payloadOf (4, { 0, 0 }));
    runUntilEmpty();

    const auto acks = link.withInstrument ([] (SimulatedInstrument& unit)
    {
        // frame[2] of an acknowledgement (code 23) is the index of the slice it acknowledges.
        std::vector<int> indices;
        for (const auto& frame : unit.framesIn)
            if (frame[0] == 23)
                indices.push_back (frame[2]);
        return indices;
    });
    ASSERT_FALSE (acks.empty());
    // Slice 1 arrived before slice 0, so the first acknowledgement goes to slice 0.
    EXPECT_EQ (acks[0], 0) << "the early slice 1 got no acknowledgement";
    EXPECT_NE (lastResponse<RespUploadMsg>(), nullptr);
}

TEST_F (QueueWithInstrument, UnknownModelIsNotSupported)
{
    // 7 is outside the models 1 to 6 that the instrument tests use.
    link.withInstrument ([] (SimulatedInstrument& unit) { unit.reportedModel = 7; });
    put (payloadOf (40));
    runUntilEmpty();
    auto* reply = lastResponse<CommRespMessage>();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->error, 1);
    EXPECT_EQ (reply->text, "The device is not supported.");
}

TEST_F (QueueWithInstrument, RunsOnTheRealTimer)
{
    // The program's arrangement: a 1 ms timer on the message thread, replies
    // arriving on another thread, real time for the silence test.
    InProcessInstrumentLink realLink (1);
    std::atomic<int> answered { 0 };
    // Only error-free replies count. The counter is atomic because replies come from another
    // thread.
    SysExMessageQueue timed (&realLink, [&answered] (CommRespMessage::Ptr response)
    {
        if (response->error == 0)
            ++answered;
    });
    realLink.connectTo (timed);
    realLink.withInstrument ([] (SimulatedInstrument& unit) { unit.fillWithTestContent(); });

    for (const auto& payload : { payloadOf (24), payloadOf (2, { 0 }), payloadOf (4, { 0, 1 }), payloadOf (26) })
        ASSERT_EQ (timed.PutQueue (SysExPayload (payload)), 0);

    // Returns once four error-free replies are counted. The checks below then catch a missing
    // reply or leftover work.
    pumpMessagesUntil ([&] { return answered.load() >= 4; });

    EXPECT_EQ (answered.load(), 4);
    EXPECT_EQ (timed.getQueuedCount(), 0);
    // timed is declared after realLink and destroyed first, so the receiver is detached before
    // that.
    realLink.setReceiver (nullptr);
}
