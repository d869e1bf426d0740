/*
 * Checks that SysExMessageQueue, driven against a FakeSysExTransport, sends one request at a time,
 * retires the head only on its own reply, resends and gives up on timeouts counted in tick()
 * calls, slices long payloads both ways, and answers some incoming requests itself. The Queue
 * fixture records each status text, each posted response and the transport's frame count at the
 * moment of posting. All three records are kept under one mutex. receive() builds the text
 * RecvFrame takes: the CRC-32 bytes, then the payload, all base64-encoded. Parameterised tables
 * list which replies match which requests, which payload lengths get sliced and which fixed
 * answers go out.
 */
#include "fakes/FakeSysExTransport.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "banks/state/StatusText.h"
#include "support/LogCapture.h"
#include "support/Payloads.h"

#include <gtest/gtest.h>
#include <mutex>
#include <numeric>

namespace
{
class Queue : public ::testing::Test
{
protected:
    // The status sink and the response poster both capture this. Each takes the same lock before
    // appending, so the three records stay in step with one another.
    void SetUp() override
    {
        setStatusTextSink ([this] (const juce::String& text)
        {
            const std::lock_guard<std::mutex> guard (lock);
            statusTexts.add (text);
        });
        // framesWhenPosted holds the frame count at the moment a response is posted. This lets a
        // test tell whether the post came before or after a later frame, as the sliced-reply test
        // does with its count of 2.
        queue = std::make_unique<SysExMessageQueue> (&transport, [this] (CommRespMessage::Ptr response)
        {
            const std::lock_guard<std::mutex> guard (lock);
            responses.push_back (response);
            framesWhenPosted.push_back (transport.frameCount());
        }, false);
    }

    // The sink lambda captures this, so it is removed here and no status text can reach a fixture
    // that is being destroyed.
    void TearDown() override { setStatusTextSink (nullptr); }

    void put (const Bytes& payload)
    {
        // A return of 0 means the record was queued. The tests below show -1 when nothing was
        // built and -2 when the ring is full.
        ASSERT_EQ (queue->PutQueue (SysExPayload (payload)), 0);
    }

    void receive (const Bytes& payload)
    {
        receiveText (SysExFrame::base64Encode (checked (payload).data(), checked (payload).size()));
    }

    void receiveText (const std::string& text) { queue->RecvFrame (text.c_str()); }

    // The CRC goes in front of the payload, lowest byte first. For example, a CRC of 0x11223344
    // gives the bytes 44 33 22 11 and then the payload.
    static Bytes checked (const Bytes& payload)
    {
        const auto crc = SysExFrame::crc32 (payload.data(), payload.size());
        Bytes bytes { uint8_t (crc), uint8_t (crc >> 8), uint8_t (crc >> 16), uint8_t (crc >> 24) };
        bytes.insert (bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    // One tick is one unit of queue time. The tests below count timeouts of 5000 ticks, and 30000
    // ticks for code 20.
    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            queue->tick();
    }

    // Returns an empty Bytes when nothing has been sent, so a comparison fails instead of reading
    // past the end.
    Bytes lastSent() const
    {
        const auto sent = transport.payloads();
        return sent.empty() ? Bytes() : sent.back();
    }

    // Tests flip the transport's silent and accepting flags to simulate a busy link or a link that
    // refuses frames.
    FakeSysExTransport transport;
    std::unique_ptr<SysExMessageQueue> queue;
    std::mutex lock;
    std::vector<CommRespMessage::Ptr> responses;
    std::vector<std::size_t> framesWhenPosted;
    juce::StringArray statusTexts;
};
}

//==============================================================================
TEST_F (Queue, SendsOneRequestAtATimeAndTheNextAfterItsReply)
{
    // Three requests are queued, but only the first goes out. The other two wait in the ring
    // behind it.
    put (payloadOf (24));
    put (payloadOf (4, { 1, 2 }));
    put (payloadOf (26));

    ASSERT_EQ (transport.frameCount(), 1u) << "a request onto an idle queue goes out at once";
    EXPECT_EQ (lastSent(), payloadOf (24));

    // 1000 ticks is well inside the 5000-tick timeout, so no resend may appear.
    ticks (1000);
    EXPECT_EQ (transport.frameCount(), 1u);

    receive (payloadOf (25));
    // Reply 25 retires request 24 and sends request 4, leaving two records: request 4, now in
    // flight, and request 26.
    EXPECT_EQ (queue->getQueuedCount(), 2);
    ASSERT_EQ (transport.frameCount(), 2u) << "the reply that retires the head sends the next";
    EXPECT_EQ (lastSent(), payloadOf (4, { 1, 2 }));

    ticks (1);
    EXPECT_EQ (transport.frameCount(), 2u);
}

// posted says whether any response reached the poster. retired says whether the request left the
// ring.
struct MatchCase { const char* name; Bytes request; Bytes reply; bool posted; bool retired; };

class Matching : public Queue, public ::testing::WithParamInterface<MatchCase> {};

TEST_P (Matching, RetiresTheHeadOnlyForItsOwnReply)
{
    const auto& match = GetParam();
    // One tick lets the request go out before its reply arrives.
    put (match.request);
    ticks (1);
    receive (match.reply);

    EXPECT_EQ (! responses.empty(), match.posted) << match.name;
    EXPECT_EQ (queue->getQueuedCount(), match.retired ? 0 : 1) << match.name;
}

// Each reply code is the request code plus one. A reply retires the head only when its leading
// argument bytes (bank, slot or index) repeat the request's. A write reply matches only at exactly
// two argument bytes. Replies too short to read neither post nor retire. Reply 13 retires
// silently. Code 55 answers no queued request.
INSTANTIATE_TEST_SUITE_P (Table, Matching, ::testing::Values (
    MatchCase { "code alone", payloadOf (24), payloadOf (25), true, true },
    MatchCase { "other code", payloadOf (24), payloadOf (27), true, false },
    MatchCase { "bank byte", payloadOf (2, { 3 }), payloadOf (3, { 3, 'a', 0 }), true, true },
    MatchCase { "other bank byte", payloadOf (2, { 3 }), payloadOf (3, { 4, 'a', 0 }), true, false },
    MatchCase { "bank and slot", payloadOf (4, { 1, 2 }), payloadOf (5, { 1, 2, 9 }), true, true },
    MatchCase { "other bank", payloadOf (4, { 1, 2 }), payloadOf (5, { 3, 2, 9 }), true, false },
    MatchCase { "other slot", payloadOf (4, { 1, 2 }), payloadOf (5, { 1, 3, 9 }), true, false },
    MatchCase { "write reply", payloadOf (6, { 1, 2, 7, 7, 7 }), payloadOf (7, { 1, 2 }), true, true },
    MatchCase { "write reply one byte long", payloadOf (6, { 1, 2, 7, 7, 7 }), payloadOf (7, { 1, 2, 0 }), true, false },
    MatchCase { "index byte", payloadOf (36, { 5 }), payloadOf (37, { 5, 1, 2 }), true, true },
    MatchCase { "version", payloadOf (40), payloadOf (41, { 1, 0, 3 }), true, true },
    MatchCase { "unsupported version still answers", payloadOf (40), payloadOf (41, { 1 }), true, true },
    MatchCase { "reply too short to build", payloadOf (8, { 1, 2, 'x' }), payloadOf (9, { 1 }), false, false },
    MatchCase { "reply too short to compare", payloadOf (12, { 1, 2 }), payloadOf (13, { 1 }), false, false },
    MatchCase { "select reply posts nothing", payloadOf (12, { 1, 2 }), payloadOf (13, { 1, 2 }), false, true },
    MatchCase { "no request answered", payloadOf (24), payloadOf (55), false, false }));

//==============================================================================
TEST_F (Queue, UnansweredRequestIsResentThreeTimesThenGivenUp)
{
    // Every 5000 ticks without a reply brings a resend and the status text "Retry n/3.". A fourth
    // timeout gives up instead of resending.
    put (payloadOf (8, { 1, 2, 'n' }));
    ASSERT_EQ (transport.frameCount(), 1u);

    for (int resend = 1; resend <= 3; ++resend)
    {
        ticks (4999);
        EXPECT_EQ (transport.frameCount(), static_cast<std::size_t> (resend)) << "one tick early";
        ticks (1);
        EXPECT_EQ (transport.frameCount(), static_cast<std::size_t> (resend + 1));
        EXPECT_EQ (statusTexts.size(), resend);
        EXPECT_EQ (statusTexts[resend - 1], "Retry " + juce::String (resend) + "/3.");
    }

    ticks (4999);
    EXPECT_TRUE (responses.empty()) << "the last resend still has its full time";
    ticks (1);

    // The give-up posts the request's reply code (8 + 1 = 9) with error 1 and empty text, and sets
    // stopped.
    ASSERT_EQ (responses.size(), 1u);
    EXPECT_EQ (responses[0]->code, 9);
    EXPECT_EQ (responses[0]->error, 1);
    EXPECT_TRUE (responses[0]->text.isEmpty());
    EXPECT_TRUE (queue->stopped.load());
    EXPECT_EQ (queue->getQueuedCount(), 1) << "the head stays until the ring is cleared";

    ticks (50000);
    // Five frames in all: the request, three resends and one leave request (26). The further 50000
    // ticks add nothing.
    EXPECT_EQ (transport.frameCount(), 5u);
    EXPECT_EQ (lastSent(), payloadOf (26)) << "the leave request, once, with the give-up";
    EXPECT_EQ (responses.size(), 1u);
}

TEST_F (Queue, BankListAndVersionRequestsAreNeverResent)
{
    for (const int code : { 0, 40 })
    {
        // Clear leaves stopped set, as a later test shows, so each round resets it along with the
        // transport and the responses.
        queue->Clear();
        queue->stopped = false;
        transport.clear();
        responses.clear();

        // Codes 0 and 40 time out after the first 5000 ticks with error response code + 1. Nothing
        // is resent and no leave request follows.
        put (payloadOf (code));
        ticks (4999);
        EXPECT_TRUE (responses.empty());
        ticks (1);
        ASSERT_EQ (responses.size(), 1u) << code;
        EXPECT_EQ (responses[0]->code, code + 1);
        EXPECT_EQ (responses[0]->error, 1);
        EXPECT_EQ (transport.frameCount(), 1u) << "a probe opens no silent state to leave";
    }
    EXPECT_TRUE (statusTexts.isEmpty());
}

TEST_F (Queue, BurnWaitsThirtyThousandTicks)
{
    // Request 20 gets a 30000-tick timeout instead of 5000.
    put (payloadOf (20, { 2 }));
    ticks (29999);
    EXPECT_EQ (transport.frameCount(), 1u);
    ticks (1);
    EXPECT_EQ (transport.frameCount(), 2u);
    EXPECT_EQ (lastSent(), payloadOf (20, { 2 }));
}

TEST_F (Queue, FramesArrivingDelayAResendByOneTimeOutAtMost)
{
    put (payloadOf (8, { 1, 2, 'n' }));
    // While silent is false, frames are still arriving. This pushes the first resend from tick
    // 5000 to tick 10000: ticks 9998 and 9999 send nothing, and tick 10000 sends.
    transport.silent = false;

    ticks (4999 + 4999);
    EXPECT_EQ (transport.frameCount(), 1u);
    EXPECT_TRUE (responses.empty());
    EXPECT_TRUE (statusTexts.isEmpty());

    ticks (1);
    EXPECT_EQ (transport.frameCount(), 1u);
    ticks (1);
    EXPECT_EQ (transport.frameCount(), 2u);
    EXPECT_EQ (statusTexts, juce::StringArray ("Retry 1/3."));

    // Silence ends the wait at once.
    transport.silent = true;
    ticks (5000);
    EXPECT_EQ (transport.frameCount(), 3u);
}

TEST_F (Queue, ARequestTheLinkCannotSendIsGivenUpAtOnce)
{
    // With accepting false the put itself posts nothing. The failure shows on the first tick, as
    // error response 25 with stopped set.
    transport.accepting = false;
    put (payloadOf (24));
    EXPECT_TRUE (responses.empty());

    ticks (1);
    ASSERT_EQ (responses.size(), 1u);
    EXPECT_EQ (responses[0]->code, 25);
    EXPECT_EQ (responses[0]->error, 1);
    EXPECT_TRUE (queue->stopped.load());
}

TEST_F (Queue, ClearEmptiesTheRingButLeavesTheStoppedFlag)
{
    put (payloadOf (40));
    put (payloadOf (24));
    // The version request (40) times out on tick 5001 without a resend. This sets stopped while
    // request 24 is still queued.
    ticks (1 + 5000);
    ASSERT_TRUE (queue->stopped.load());

    queue->Clear();
    EXPECT_EQ (queue->getQueuedCount(), 0);
    EXPECT_TRUE (queue->stopped.load());
    EXPECT_TRUE (queue->enabled.load());
}

TEST_F (Queue, RingHoldsAtMost2999Records)
{
    // The ring takes 2999 records. The 3000th put returns -2, and the build area is left empty.
    for (int i = 0; i < 2999; ++i)
        ASSERT_EQ (queue->PutQueue (SysExPayload (payloadOf (24))), 0) << i;
    EXPECT_EQ (queue->PutQueue (SysExPayload (payloadOf (24))), -2);
    EXPECT_EQ (queue->getQueuedCount(), 2999);
    EXPECT_EQ (queue->getBuildLength(), 0);

    queue->Clear();
    // After Clear, a 302-byte payload is queued again, which shows the records' space was given
    // back.
    EXPECT_EQ (queue->PutQueue (SysExPayload (payloadOf (4, Bytes (300, 1)))), 0) << "records were freed";
}

TEST_F (Queue, NothingBuiltIsNotQueued)
{
    // With no argument, PutQueue queues what appendByteToBuild collected. Both an empty build and
    // a one-byte build return -1.
    EXPECT_EQ (queue->PutQueue(), -1);
    queue->appendByteToBuild (6);
    EXPECT_EQ (queue->PutQueue(), -1);
    EXPECT_EQ (queue->getQueuedCount(), 0);
}

//==============================================================================
TEST_F (Queue, LongPayloadsGoOutInAcknowledgedSlices)
{
    // 257 bytes become three slices of 128, 128 and 1. Each slice frame starts with 22, 0, index
    // and count 3.
    Bytes payload (257);
    std::iota (payload.begin(), payload.end(), uint8_t (0));
    payload[0] = 6;
    payload[1] = 0;
    put (payload);

    const auto head = [this] { const auto sent = lastSent(); return Bytes (sent.begin(), sent.begin() + 4); };

    ticks (1);
    ASSERT_EQ (transport.frameCount(), 1u);
    EXPECT_EQ (head(), Bytes ({ 22, 0, 0, 3 }));
    EXPECT_EQ (lastSent().size(), 4u + 128u);

    // The queue is waiting for the acknowledgement of slice 0. An acknowledgement naming slice 1
    // sends nothing.
    receive (payloadOf (23, { 1, 3 }));   // not the slice awaited
    EXPECT_EQ (transport.frameCount(), 1u);

    receive (payloadOf (23, { 0, 3 }));
    ASSERT_EQ (transport.frameCount(), 2u);
    EXPECT_EQ (head(), Bytes ({ 22, 0, 1, 3 }));

    receive (payloadOf (23, { 0, 3 }));   // a stale acknowledgement
    EXPECT_EQ (transport.frameCount(), 2u);

    receive (payloadOf (23, { 1, 3 }));
    ASSERT_EQ (transport.frameCount(), 3u);
    // The last slice holds only payload[256]. iota wrapped that byte from 256 to 0, so the frame
    // is 22, 0, 2, 3, 0.
    EXPECT_EQ (lastSent(), Bytes ({ 22, 0, 2, 3, 0 }));

    receive (payloadOf (23, { 2, 3 }));   // the last one asks for nothing
    EXPECT_EQ (transport.frameCount(), 3u);
    EXPECT_EQ (queue->getQueuedCount(), 1) << "the request waits for its own reply";

    // A resend starts again at slice 0.
    ticks (5000);
    ASSERT_EQ (transport.frameCount(), 4u);
    EXPECT_EQ (head(), Bytes ({ 22, 0, 0, 3 }));
}

// firstFrameBytes is the size of the first frame sent. A sliced frame is 4 header bytes plus at
// most 128 payload bytes, so a 129-byte payload gives 132.
struct SliceOutCase { std::size_t payload; std::size_t firstFrameBytes; bool isSliced; };

class SlicingOut : public Queue, public ::testing::WithParamInterface<SliceOutCase> {};

TEST_P (SlicingOut, SlicesOnlyPayloadsLongerThanTheSliceSize)
{
    Bytes payload (GetParam().payload, 0x11);
    payload[0] = 6;
    payload[1] = 0;
    put (payload);
    ticks (1);
    EXPECT_EQ (lastSent().size(), GetParam().firstFrameBytes);
    EXPECT_EQ (lastSent()[0] == 22, GetParam().isSliced);
}

INSTANTIATE_TEST_SUITE_P (Midi, SlicingOut, ::testing::Values (
    SliceOutCase { 128, 128, false },
    SliceOutCase { 129, 132, true },
    SliceOutCase { 256, 132, true }));

TEST_F (Queue, PayloadNeedingMoreThan255SlicesIsGivenUpNotWrapped)
{
    // 255 × 128 + 1 = 32641 bytes would need 256 slices, which a one-byte count cannot hold. The
    // first tick sends only the leave request and posts error response 53.
    Bytes payload (255 * 128 + 1, 0);
    payload[0] = 52;
    put (payload);
    ticks (1);

    EXPECT_EQ (transport.frameCount(), 1u);
    EXPECT_EQ (lastSent(), payloadOf (26)) << "no slice, only the leave request";
    ASSERT_EQ (responses.size(), 1u);
    EXPECT_EQ (responses[0]->code, 53);
    EXPECT_EQ (responses[0]->error, 1);
}

TEST_F (Queue, SlicedReplyIsJoinedAndTheLastAcknowledgementFollowsTheDispatch)
{
    put (payloadOf (50));
    ticks (1);
    // Clearing here means the frame counts below count only acknowledgements.
    transport.clear();

    // payloadOf(51, 298 bytes) gives a 300-byte reply. It arrives as slices of 128, 128 and 44
    // bytes, with each byte set to its own index.
    Bytes reply = payloadOf (51, Bytes (298, 0));
    for (std::size_t i = 2; i < reply.size(); ++i)
        reply[i] = static_cast<uint8_t> (i);
    const auto slice = [&] (int index)
    {
        const auto begin = reply.begin() + index * 128;
        const auto end = reply.begin() + std::min<std::ptrdiff_t> (static_cast<std::ptrdiff_t> (reply.size()), (index + 1) * 128);
        return payloadOf (22, joined ({ uint8_t (index), 3 }, Bytes (begin, end)));
    };

    receive (slice (0));
    EXPECT_EQ (lastSent(), Bytes ({ 23, 0, 0, 3 }));

    // Slice 2 arriving before slice 1 is dropped with no acknowledgement.
    receive (slice (2));   // slice 1 is missing
    EXPECT_EQ (transport.frameCount(), 1u);

    receive (slice (1));
    EXPECT_EQ (lastSent(), Bytes ({ 23, 0, 1, 3 }));
    EXPECT_TRUE (responses.empty());

    // The completed reply is posted as RespGetArpPhrase carrying every byte after the reply's
    // first two. Only acknowledgements 0 and 1 had gone out at that point. Acknowledgement 2
    // follows, and the head retires.
    receive (slice (2));
    ASSERT_EQ (responses.size(), 1u);
    auto* phrase = dynamic_cast<RespGetArpPhrase*> (responses[0].get());
    ASSERT_NE (phrase, nullptr);
    EXPECT_EQ (phrase->phrase, Bytes (reply.begin() + 2, reply.end()));
    EXPECT_EQ (framesWhenPosted[0], 2u) << "posted before the last acknowledgement";
    EXPECT_EQ (lastSent(), Bytes ({ 23, 0, 2, 3 }));
    EXPECT_EQ (queue->getQueuedCount(), 0);
}

TEST_F (Queue, HostileSlicesAreDroppedWithoutAcknowledgement)
{
    // No request is pending. Each bad slice gets no acknowledgement and no response.
    receive (payloadOf (22, { 0, 0 }));                   // count 0
    receive (payloadOf (22, { 3, 3, 1 }));                // index = count
    receive (payloadOf (22, Bytes (2 + 129, 0)));          // index 0, count 0, too long
    Bytes tooLong { 0, 2 };
    tooLong.resize (2 + 129, 7);
    receive (payloadOf (22, tooLong));                    // longer than a slice
    receive (payloadOf (22, { 0 }));                      // no count

    EXPECT_EQ (transport.frameCount(), 0u);
    EXPECT_TRUE (responses.empty());
}

//==============================================================================
TEST_F (Queue, BadFramesAreDroppedWithoutAnswer)
{
    put (payloadOf (24));
    ticks (1);
    transport.clear();

    // The checksum written is the bitwise complement of the true CRC, so it can never match the
    // payload.
    const auto crc32Common = [] (const Bytes& payload)
    {
        const auto jam = SysExFrame::crc32 (payload.data(), payload.size());
        const auto common = ~jam;
        Bytes bytes { uint8_t (common), uint8_t (common >> 8), uint8_t (common >> 16), uint8_t (common >> 24) };
        bytes.insert (bytes.end(), payload.begin(), payload.end());
        return SysExFrame::base64Encode (bytes.data(), bytes.size());
    };

    // Each text is rejected: too short, a bad checksum, an oversized text, an invalid text, and a
    // null pointer. None of them answers or retires request 24.
    receiveText ("AAAAAAA=");                          // 5 bytes
    receiveText (crc32Common (payloadOf (25)));
    receiveText (std::string (30000, 'A'));
    receiveText ("AO0mvgA");
    queue->RecvFrame (nullptr);

    EXPECT_EQ (transport.frameCount(), 0u);
    EXPECT_TRUE (responses.empty());
    EXPECT_EQ (queue->getQueuedCount(), 1);
}

// An empty answer means the queue sends nothing back.
struct AnswerCase { Bytes request; Bytes answer; };

class Answers : public Queue, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P (Answers, ReceivedRequestsGetTheFixedAnswer)
{
    receive (GetParam().request);
    if (GetParam().answer.empty())
    {
        EXPECT_EQ (transport.frameCount(), 0u);
        return;
    }
    ASSERT_EQ (transport.frameCount(), 1u);
    EXPECT_EQ (lastSent(), GetParam().answer);
    EXPECT_EQ (queue->getQueuedCount(), 0) << "answers never enter the ring";
}

// payloadOf(29) followed by 32 pairs of (id, 0). With the 66-byte total checked below, this fixes
// the head at 2 bytes.
static Bytes favouritesAnswer()
{
    Bytes answer = payloadOf (29);
    for (int id = 0; id < 32; ++id)
    {
        answer.push_back (static_cast<uint8_t> (id));
        answer.push_back (0);
    }
    return answer;
}

// Each incoming request gets a fixed reply: the bank list, a name, an echo of bank and slot, 0 and
// 0 when no arguments came, a bare 21, the favourites, and the index back. Code 54 gets no reply.
INSTANTIATE_TEST_SUITE_P (Table, Answers, ::testing::Values (
    AnswerCase { payloadOf (0), payloadOf (1, { 'A', ':', 'B', ':', 'C', ':', 'D', ':', 'E', 0 }) },
    AnswerCase { payloadOf (4, { 3, 7 }), payloadOf (5, { 3, 7, 't', 'e', 's', 't', 0 }) },
    AnswerCase { payloadOf (8, { 3, 7, 'x' }), payloadOf (9, { 3, 7 }) },
    AnswerCase { payloadOf (8), payloadOf (9, { 0, 0 }) },
    AnswerCase { payloadOf (20, { 1 }), payloadOf (21) },
    AnswerCase { payloadOf (28), favouritesAnswer() },
    AnswerCase { payloadOf (38, { 9, 1, 2 }), payloadOf (39, { 9 }) },
    AnswerCase { payloadOf (54), {} }));

TEST_F (Queue, FavouritesAnswerIs66Bytes)
{
    receive (payloadOf (28));
    EXPECT_EQ (lastSent().size(), 66u);
}

//==============================================================================
TEST_F (Queue, DebugLogIsWrittenOnlyWhenItsFolderExists)
{
    const auto folder = getSynthLogFolder();
    const auto logFile = folder.getChildFile ("synth.log");
    // With the folder gone, the log is not written at all.
    folder.deleteRecursively();

    receiveText ("AAAAAAA=");
    EXPECT_FALSE (logFile.exists());

    ASSERT_TRUE (folder.createDirectory());
    receiveText ("AAAAAAA=");
    receive (payloadOf (25));   // ring empty: nothing to retire, nothing logged
    // Six zero bytes pass the length check but not the checksum.
    receiveText (SysExFrame::base64Encode (Bytes (6, 0).data(), 6));

    const auto log = logFile.loadFileAsString();
    EXPECT_TRUE (log.startsWith ("welcome") || log.contains ("welcome"));
    EXPECT_TRUE (log.contains ("length not correct!"));
    EXPECT_TRUE (log.contains ("crc32 checksum error!"));
    EXPECT_FALSE (log.contains ("!\n\n")) << "line feeds of the texts are removed";
    folder.deleteRecursively();
}

// A queue nobody listens to loses every reply; that must be said once per
// reply, not happen silently.
TEST (QueueWithoutPoster, DropsEachResponseAndReportsIt)
{
    FakeSysExTransport transport;
    // The poster is an empty function. This queue has no receiver for its responses.
    SysExMessageQueue queue (&transport, {}, false);
    LogCapture log;

    ASSERT_EQ (queue.PutQueue (SysExPayload (payloadOf (24))), 0);
    const auto frame = SysExFrame::build (payloadOf (25));
    const auto text = SysExFrame::textOf (frame.data(), frame.size());
    // This RecvFrame overload takes a pointer and a length, not a null-terminated text.
    queue.RecvFrame (text.data(), text.size());

    EXPECT_EQ (log.lines(), juce::StringArray ("SysExMessageQueue::post: nothing is wired (response 25 dropped)"));
}
