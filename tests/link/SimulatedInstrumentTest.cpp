/*
 * Drives SimulatedInstrument directly, with no link or queue in between. Each request is built
 * into a frame with the program's SysExFrame codec and fed in at time 0. Every frame the unit has
 * due at time 0 is taken back and decoded. The fixture turns slicing off and fills test content.
 * send returns all replies; ask expects exactly one. The tests cover name and record layouts per
 * model, the fields replies echo, patch writes with an extension block, insert, cover and multi
 * moves, burns across a reboot, slicing both ways, the fault switches, and cutting a byte stream
 * into frames.
 */
#include "link/protocol/SysExFrame.h"
#include "sim/SimulatedInstrument.h"
#include "support/Payloads.h"

#include <gtest/gtest.h>

namespace
{
// Talks to the instrument with the program's codec, one request at a time.
class Instrument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unit.setSliceSize (100000);   // whole replies, unless a test slices
        unit.fillWithTestContent();
    }

    std::vector<Bytes> send (const Bytes& payload)
    {
        const auto frame = SysExFrame::build (payload);
        // Time 0 for both receive and take, so the test expects replies due at once.
        unit.receiveBytes (frame.data(), frame.size(), 0);
        std::vector<Bytes> replies;
        for (const auto& out : unit.takeDueFrames (0))
        {
            Bytes decoded;
            const auto text = SysExFrame::textOf (out.data(), out.size());
            // A reply the codec refuses fails the test but is still returned, so the caller's
            // comparison shows it too.
            EXPECT_EQ (SysExFrame::decodeText (text.data(), text.size(), decoded), SysExFrame::DecodeStatus::ok);
            replies.push_back (decoded);
        }
        return replies;
    }

    Bytes ask (const Bytes& payload)
    {
        const auto replies = send (payload);
        // Zero or several replies give empty Bytes, so an extra reply also fails the comparison.
        return replies.size() == 1 ? replies[0] : Bytes();
    }

    std::vector<std::string> names (int bank)
    {
        std::vector<std::string> result;
        for (int slot = 0; slot < 128; ++slot)
            result.push_back (unit.patchName (bank, slot));
        return result;
    }

    SimulatedInstrument unit { 1 };
};
}

TEST_F (Instrument, BankNamesFollowTheModel)
{
    // Pairs of model and bank-name count. Each name ends in ':', so counting ':' after the
    // two-byte head gives the number of names.
    for (const auto& [model, count] : std::vector<std::pair<int, std::size_t>> { { 1, 8 }, { 2, 8 }, { 4, 8 }, { 3, 18 }, { 5, 18 }, { 6, 18 } })
    {
        unit.setModel (model);
        const auto reply = ask (payloadOf (0));
        ASSERT_GE (reply.size(), 2u);
        EXPECT_EQ (static_cast<std::size_t> (std::count (reply.begin() + 2, reply.end(), ':')), count) << model;
        EXPECT_EQ (reply.back(), ':') << "the last name is ended too";
    }
}

TEST_F (Instrument, PatchListRecordsFollowTheLine)
{
    // Bank list reply: code, 0, echoed bank, then 128 records of 18 bytes, 2307 bytes in all. Bank
    // 0x82 has the same layout on model 1.
    EXPECT_EQ (ask (payloadOf (2, { 3 })).size(), 2u + 1u + 128u * 18u);
    EXPECT_EQ (ask (payloadOf (2, { 0x82 })).size(), 2u + 1u + 128u * 18u);

    unit.setModel (5);
    unit.fillWithTestContent();
    const auto reply = ask (payloadOf (2, { 0x80 }));
    // Model 5 uses 21-byte records: 2 + 1 + 2688 = 2691 bytes.
    ASSERT_EQ (reply.size(), 2u + 1u + 128u * 21u);
    EXPECT_EQ (reply[2], 0x80);
    // The first record starts with a NUL-ended name, read here as a C string.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (reply.data() + 3)), "M1-0");
}

TEST_F (Instrument, RepliesEchoWhatTheQueueCompares)
{
    // Each reply is the request code plus 1, followed by 0 and only the leading address bytes. For
    // example, 6 {2, 9, 1, 2, 3} gives 7 {2, 9}, and 38 {31, 5} gives 39 {31}.
    EXPECT_EQ (ask (payloadOf (6, { 2, 9, 1, 2, 3 })), payloadOf (7, { 2, 9 }));
    EXPECT_EQ (ask (payloadOf (8, { 2, 9, 'N', 'e', 'w' })), payloadOf (9, { 2, 9 }));
    EXPECT_EQ (ask (payloadOf (14, { 1, 4, 0, 7 })), payloadOf (15, { 1, 4 }));
    EXPECT_EQ (ask (payloadOf (16, { 1, 4, 7 })), payloadOf (17, { 1, 4 }));
    EXPECT_EQ (ask (payloadOf (18, { 1, 4, 7 })), payloadOf (19, { 1, 4 }));
    EXPECT_EQ (ask (payloadOf (34, { 2, 9, 5 })), payloadOf (35, { 2, 9 }));
    EXPECT_EQ (ask (payloadOf (38, { 31, 5 })), payloadOf (39, { 31 }));
    EXPECT_EQ (ask (payloadOf (24)), payloadOf (25));
    EXPECT_EQ (ask (payloadOf (40)), payloadOf (41, { 0x23, 0x01, 1, 0, 0x56, 0x04 }));
    EXPECT_TRUE (send (payloadOf (10)).empty()) << "codes the program never sends get no reply";
}

TEST_F (Instrument, WriteThenReadGivesTheSameBytesWithTheExtensionBlock)
{
    unit.setModel (6);
    // 5120 + 12 + 100 = 5232 bytes.
    const auto patch = unit.makePatch ("Written", 77, 100);
    ASSERT_EQ (patch.size(), 5120u + 12u + 100u);

    auto write = payloadOf (6, { 4, 20 });
    write.insert (write.end(), patch.begin(), patch.end());
    ask (write);

    const auto read = ask (payloadOf (4, { 4, 20 }));
    // The read reply's first four bytes are code, 0, bank and slot; the rest is the patch.
    EXPECT_EQ (Bytes (read.begin() + 4, read.end()), patch);
    EXPECT_EQ (unit.patchName (4, 20), "Written");

    // A block whose length does not account for the bytes is not kept.
    auto broken = patch;
    broken.push_back (0);
    write = payloadOf (6, { 4, 21 });
    write.insert (write.end(), broken.begin(), broken.end());
    ask (write);
    EXPECT_EQ (unit.memory.patches[4][21].size(), 5120u);
}

// slots are the slots to move, target is the insert position, and firstSlotsAfter lists, by
// original slot number, what the first slots hold afterwards.
struct InsertCase { std::vector<int> slots; int target; std::vector<int> firstSlotsAfter; };

class InsertMoves : public Instrument, public ::testing::WithParamInterface<InsertCase> {};

TEST_P (InsertMoves, BlockStandsBeforeThePatchThatWasAtTheTarget)
{
    // Code 16 with bank 0 and the target, then the slots to move.
    auto request = payloadOf (16, { 0, static_cast<uint8_t> (GetParam().target) });
    for (auto slot : GetParam().slots)
        request.push_back (static_cast<uint8_t> (slot));
    ask (request);

    const auto after = names (0);
    for (std::size_t i = 0; i < GetParam().firstSlotsAfter.size(); ++i)
        EXPECT_EQ (after[i], "A-" + std::to_string (GetParam().firstSlotsAfter[i])) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P (Cases, InsertMoves, ::testing::Values (
    InsertCase { { 10, 11, 12 }, 5, { 0, 1, 2, 3, 4, 10, 11, 12, 5, 6, 7, 8, 9, 13 } },
    InsertCase { { 2, 3 }, 6, { 0, 1, 4, 5, 2, 3, 6, 7 } },
    InsertCase { { 2, 3 }, 4, { 0, 1, 2, 3, 4, 5 } },          // right after the run: no move
    InsertCase { { 2, 3 }, 3, { 0, 1, 2, 3, 4, 5 } },          // inside the run: no move
    InsertCase { { 1, 2, 6 }, 4, { 0, 3, 1, 2, 6, 4, 5, 7 } }));

TEST_F (Instrument, CoverReadsEverySourceBeforeWriting)
{
    // The ranges overlap. Copying slot by slot would leave A-0 in slot 2 once slot 1 held it, and
    // the expected A-1 rules that out.
    ask (payloadOf (14, { 0, 1, 0, 0, 1, 2 }));   // slots 0-2 onto 1-3 of the same bank
    EXPECT_EQ (names (0)[1], "A-0");
    EXPECT_EQ (names (0)[2], "A-1");
    EXPECT_EQ (names (0)[3], "A-2");
}

TEST_F (Instrument, MultiFormsMoveRecordAndBothParts)
{
    // Swapping the multis also swaps their parts in banks 9 and 14. That is why slot 10 of bank 14
    // now holds L2-0.
    ask (payloadOf (18, { 0x81, 10, 0 }));   // swap multi 0 and 10 of multi bank 2
    EXPECT_EQ (unit.multiName (1, 0), "M2-10");
    EXPECT_EQ (unit.patchName (9, 0), "U2-10");
    EXPECT_EQ (unit.patchName (14, 0), "L2-10");
    EXPECT_EQ (unit.patchName (14, 10), "L2-0");
}

TEST_F (Instrument, BurnsAreRecordedAndOnlyBurnedEditsSurviveAReboot)
{
    ask (payloadOf (8, { 0, 1, 'K', 'e', 'p', 't' }));
    ask (payloadOf (20, { 2 }));
    ask (payloadOf (8, { 0, 2, 'L', 'o', 's', 't' }));
    ask (payloadOf (20));
    ask (payloadOf (8, { 0, 3, 'G', 'o', 'n', 'e' }));
    unit.reboot();

    // burns records each burn's argument, or 0 when none is given.
    EXPECT_EQ (unit.burns, (std::vector<int> { 2, 0 }));
    // Both renames made before a burn survive, whatever bank the burn named. Only the rename after
    // the last burn reverts to its test name.
    EXPECT_EQ (unit.patchName (0, 1), "Kept");
    EXPECT_EQ (unit.patchName (0, 2), "Lost");
    EXPECT_EQ (unit.patchName (0, 3), "A-3");
}

TEST_F (Instrument, LongRepliesGoOutOneSlicePerAcknowledgement)
{
    unit.setSliceSize (128);
    // ceil(2790 / 128) = 22. Only slice 0 goes out until it is acknowledged.
    auto replies = send (payloadOf (4, { 0, 0 }));   // 2790 bytes: 22 slices
    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (Bytes (replies[0].begin(), replies[0].begin() + 4), Bytes ({ 22, 0, 0, 22 }));

    // Code 23 for slice 5 does not acknowledge slice 0, which is still awaited, so nothing is
    // sent.
    EXPECT_TRUE (send (payloadOf (23, { 5, 22 })).empty()) << "not the slice awaited";
    replies = send (payloadOf (23, { 0, 22 }));
    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (Bytes (replies[0].begin(), replies[0].begin() + 4), Bytes ({ 22, 0, 1, 22 }));
}

TEST_F (Instrument, IncomingSlicesAreAcknowledgedAndJoined)
{
    unit.setSliceSize (128);
    auto write = payloadOf (6, { 1, 1 });
    const auto patch = unit.makePatch ("Sliced", 5);
    write.insert (write.end(), patch.begin(), patch.end());
    // Rounds up: the last slice carries the remainder.
    const auto count = static_cast<uint8_t> ((write.size() + 127) / 128);

    for (uint8_t i = 0; i < count; ++i)
    {
        auto slice = payloadOf (22, { i, count });
        const auto begin = write.begin() + i * 128;
        slice.insert (slice.end(), begin, begin + std::min<std::ptrdiff_t> (128, write.end() - begin));
        const auto replies = send (slice);
        ASSERT_GE (replies.size(), 1u);
        EXPECT_EQ (replies[0], payloadOf (23, { i, count }));
        // The last acknowledgement comes with the write's own reply (code 7).
        if (i + 1 == count)
        {
            ASSERT_EQ (replies.size(), 2u);
            EXPECT_EQ (replies[1], payloadOf (7, { 1, 1 }));
        }
    }
    EXPECT_EQ (unit.patchName (1, 1), "Sliced");
}

TEST_F (Instrument, FaultsShapeTheReplies)
{
    unit.faults.dropReplies = 1;
    EXPECT_TRUE (send (payloadOf (24)).empty());
    // dropReplies counts down: after one dropped reply the next is answered.
    EXPECT_EQ (ask (payloadOf (24)), payloadOf (25));

    unit.faults.neverAnswer = { 40 };
    EXPECT_TRUE (send (payloadOf (40)).empty());

    unit.faults.mutateNextReply = [] (Bytes& reply) { reply.push_back (0); };
    // The 0 is added by the fault, not echoed by the unit.
    EXPECT_EQ (ask (payloadOf (6, { 1, 1, 5 })), payloadOf (7, { 1, 1, 0 }));

    unit.faults.corruptCrc = 1;
    const auto frame = SysExFrame::build (payloadOf (26));
    unit.receiveBytes (frame.data(), frame.size(), 0);
    const auto out = unit.takeDueFrames (0);
    ASSERT_EQ (out.size(), 1u);
    Bytes decoded;
    const auto text = SysExFrame::textOf (out[0].data(), out[0].size());
    // The reply still frames correctly, but its CRC fails.
    EXPECT_EQ (SysExFrame::decodeText (text.data(), text.size(), decoded), SysExFrame::DecodeStatus::crcMismatch);

    unit.faults.disappearAfterRequests = 0;
    EXPECT_TRUE (send (payloadOf (24)).empty());
    // With zero requests left, the unit answers nothing and reports itself absent.
    EXPECT_FALSE (unit.isPresent());
}

TEST_F (Instrument, CutsAStreamIntoFrames)
{
    auto stream = Bytes { 0x01, 0x02 };
    for (const auto& payload : { payloadOf (24), payloadOf (26) })
    {
        const auto frame = SysExFrame::build (payload);
        stream.insert (stream.end(), frame.begin(), frame.end());
    }

    // Split mid-frame, as a serial read would.
    unit.receiveBytes (stream.data(), 9, 0);
    unit.receiveBytes (stream.data() + 9, stream.size() - 9, 0);
    EXPECT_EQ (unit.requestCodes(), (std::vector<int> { 24, 26 }));
    // Both frames were cut out of the stream, so two replies are due.
    EXPECT_EQ (unit.takeDueFrames (0).size(), 2u);
}
