/*
 * Checks TarqaBank, a mirror of one unit bank's 128 patch names and slot bytes. TarqaBankMirror
 * works without any unit. Name lists and moves apply only to the bank number the mirror holds.
 * Edits turn into posted requests, read back through posted(), instead of changing names. Stored
 * bytes stay within the slot sizes. TarqaBankWithUnit joins a DirectUnitLink's simulated unit to
 * the bench queue and runs the bench until idle. There, a name changes only after the unit
 * confirms it, stays unchanged on refusal or silence, and a reply for a destroyed bank reaches no
 * bank.
 */
#include "UnitBench.h"
#include "link/protocol/RequestMessages.h"
#include "link/unit/TarqaBank.h"
#include "banks/model/PatchFields.h"
#include "support/LineScope.h"
#include "support/SlotRange.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace
{
struct RecordingListener : BankDatBase::Listener
{
    // Records each notice as a (type, index) pair. The name text is ignored.
    void bankDatChanged (int type, int index, juce::String) override { notices.push_back ({ type, index }); }
    std::vector<std::pair<int, int>> notices;
};

juce::StringArray numberedNames (const juce::String& prefix, int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (prefix + juce::String (i));
    return names;
}

juce::StringArray namesOf (TarqaBank& bank)
{
    juce::StringArray names;
    for (int slot = 0; slot < 128; ++slot)
        names.add (bank.getPatchName (slot));
    return names;
}

// A bank that mirrors bank 3 of the unit, checked without any unit: the
// dispatcher is installed but never stepped, so what the bank asks for stays
// in its queues.
class TarqaBankMirror : public ::testing::Test
{
protected:
    // The mirror holds bank 3, named P0 to P127. The notice from that setup is cleared so tests
    // count only their own.
    void SetUp() override
    {
        bank->bankNumber = 3;
        bank->addListener (&listener);
        bank->setPatchNames (3, numberedNames ("P", 128));
        listener.notices.clear();
    }

    // Pumps messages first so that posted requests arrive. It clears them afterwards, so each call
    // returns only the codes posted since the last call.
    juce::StringArray posted()
    {
        DispatcherBench::pumpMessages();
        juce::StringArray codes;
        for (const auto& request : bench.proc.getRequests())
            codes.add (juce::String (request->code));
        bench.proc.clearRequests();
        return codes;
    }

    DispatcherBench bench;
    std::unique_ptr<TarqaBank> bank = std::make_unique<TarqaBank>();
    RecordingListener listener;
};
}

TEST_F (TarqaBankMirror, NamesApplyOnlyToItsOwnBankNumber)
{
    // The 100 names replace slots 0 to 99. Slot 100 onward keeps its P name, and one notice
    // (unitSingle, 3) results.
    bank->setPatchNames (3, numberedNames ("N", 100));
    EXPECT_EQ (bank->getPatchName (99), "N99");
    EXPECT_EQ (bank->getPatchName (100), "P100") << "slots beyond the list keep their names";
    EXPECT_EQ (listener.notices.size(), 1u);
    EXPECT_EQ (listener.notices[0], std::make_pair ((int) BankInfo::unitSingle, 3));

    // Each of these names bank 4, so none of them changes bank 3 or sends a notice.
    bank->setPatchNames (4, numberedNames ("X", 128));
    bank->updatePatchName (4, 0, "X");
    bank->applySwappedNames (4, 0, slotRange (5, 6));
    EXPECT_EQ (bank->getPatchName (0), "N0");
    EXPECT_EQ (bank->getPatchName (5), "N5");
    EXPECT_EQ (listener.notices.size(), 1u) << "a late answer for another bank changes nothing";
}

TEST_F (TarqaBankMirror, NamesStayInsideTheirFieldOnBothLines)
{
    for (const bool morda : { false, true })
    {
        selectLine (morda);
        const int width = morda ? 20 : 16;
        const int start = morda ? PatchFields::mordaName : PatchFields::tarqaName;
        uint8_t* bytes = morda ? bank->mordaSlots[7].data : bank->tarqaSlots[7].data;
        // 0x5a fills the whole slot, so any write outside the name field shows up. The field is 16
        // bytes on the Tarqa line and 20 on the Morda line.
        std::memset (bytes, 0x5a, (size_t) (morda ? SlotSize::mordaPatch : SlotSize::tarqaPatch));

        // A name as long as the field fills it with no zero after it.
        const auto full = juce::String::repeatedString ("w", width);
        bank->updatePatchName (3, 7, full);
        EXPECT_EQ (bank->getPatchName (7), full);
        EXPECT_EQ (bytes[start - 1], 0x5a);
        EXPECT_EQ (bytes[start + width], 0x5a) << "the byte after the field is not touched";

        // A longer name is cut at the field, never inside a character.
        bank->updatePatchName (3, 7, juce::String::repeatedString ("v", width - 1) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + "tail");
        EXPECT_EQ (bank->getPatchName (7), juce::String::repeatedString ("v", width - 1));
        EXPECT_EQ (bytes[start + width], 0x5a);
    }

    // A Mordatrone category text stored by the unit with no terminator is read up to its field's end.
    selectLine (true);
    // The 5120 bytes of 'x' leave no terminator. The category read stops at 20 characters.
    std::vector<uint8_t> patch (5120, 'x');
    bank->storeMordaPatchData (3, 9, patch.data(), (int) patch.size());
    EXPECT_EQ (bank->getPatchCategory (9), std::string (20, 'x'));
}

TEST_F (TarqaBankMirror, ConfirmedMovesFollowTheUnit)
{
    struct Case { const char* what; int target; juce::SparseSet<int> selection; std::vector<std::pair<int, juce::String>> expected; };
    // slotRange(10, 13) selects slots 10 to 12. Moved to 5, they take slots 5 to 7 and P5 to P9
    // shift up to 8 to 12. Moved to 20, they land in 17 to 19 and P13 to P19 shift down to 10 to
    // 16. A target of 10 or 12 leaves every name in place.
    const Case cases[] = {
        { "block moved down", 5, slotRange (10, 13), { { 5, "P10" }, { 7, "P12" }, { 8, "P5" }, { 12, "P9" }, { 13, "P13" } } },
        { "block moved up", 20, slotRange (10, 13), { { 10, "P13" }, { 16, "P19" }, { 17, "P10" }, { 19, "P12" }, { 20, "P20" } } },
        { "target touching the run", 12, slotRange (10, 13), { { 9, "P9" }, { 10, "P10" }, { 12, "P12" }, { 13, "P13" } } },
        { "target at its first slot", 10, slotRange (10, 13), { { 7, "P7" }, { 10, "P10" } } },
    };

    for (const auto& c : cases)
    {
        bank->setPatchNames (3, numberedNames ("P", 128));
        bank->applyInsertedNames (3, c.target, c.selection);
        for (const auto& [slot, name] : c.expected)
            EXPECT_EQ (bank->getPatchName (slot), name) << c.what << ", slot " << slot;
    }

    bank->setPatchNames (3, numberedNames ("P", 128));
    bank->applySwappedNames (3, 2, slotRange (3, 5));   // 3<->2, then 4<->3
    EXPECT_EQ (namesOf (*bank).joinIntoString (",", 2, 3), "P3,P4,P2");
}

TEST_F (TarqaBankMirror, CopiedNamesComeFromTheSourceAsItWas)
{
    TarqaBank source;
    source.bankNumber = 5;
    source.setPatchNames (5, { "S0", "", "S2" });

    // Source slots 0 to 2 go to 40 to 42. The empty name at source slot 1 keeps P41.
    bank->applyCopiedNames (&source, 3, 40, 5, slotRange (0, 3));
    EXPECT_EQ (namesOf (*bank).joinIntoString (",", 40, 3), "S0,P41,S2") << "an empty source name leaves its target";

    // Inside one bank, overlapping: the unit copies from the slots as they were.
    bank->setPatchNames (3, numberedNames ("P", 128));
    // Slots 10 to 12 are copied onto 11 to 13 from the names as they were. That gives 11 = P10, 12
    // = P11 and 13 = P12, not P10 repeated.
    bank->applyCopiedNames (bank.get(), 3, 11, 3, slotRange (10, 13));
    EXPECT_EQ (namesOf (*bank).joinIntoString (",", 10, 4), "P10,P10,P11,P12");
}

TEST_F (TarqaBankMirror, EditsAreAskedForAndNotMadeHere)
{
    // Out-of-range slots return -1 and post nothing.
    EXPECT_EQ (bank->setPatchName (128, "No"), -1);
    EXPECT_EQ (bank->setPatchName (-1, "No"), -1);
    EXPECT_TRUE (posted().isEmpty());

    EXPECT_EQ (bank->setPatchName (4, "Renamed"), 0);
    bank->swapPatches (0, slotRange (1, 2));
    // The rename posts 24, 8, 20, 26 and the swap posts 24, 18, 20, 26. Neither changes a name or
    // sends a notice until the unit answers.
    EXPECT_EQ (posted(), juce::StringArray ({ "24", "8", "20", "26", "24", "18", "20", "26" }));
    EXPECT_EQ (bank->getPatchName (4), "P4");
    EXPECT_EQ (bank->getPatchName (0), "P0");
    EXPECT_TRUE (listener.notices.empty());

    // An out-of-range slot gives colour 1.
    EXPECT_EQ (bank->getPatchColour (200), 1);
    // Asking for bank 6 empties the names and posts three requests: a keep, a list request for
    // bank 6 delivered to this bank, and a leave.
    EXPECT_EQ (bank->requestFromUnit (6), 0);
    EXPECT_EQ (bank->getPatchName (4), "") << "asking anew starts empty";
    DispatcherBench::pumpMessages();
    const auto asked = bench.proc.getRequests();
    ASSERT_EQ (asked.size(), 3u);
    auto* list = dynamic_cast<ReqGetPatchListMsg*> (asked[1].get());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (asked[0]->code, REQ_KEEP_SLIENCE);
    EXPECT_EQ (list->bank, 6);
    EXPECT_EQ (list->singleTarget, bank.get());
    EXPECT_EQ (list->deliveryMode, 0);
    EXPECT_EQ (asked[2]->code, REQ_LEAVE_SLIENCE);
    EXPECT_TRUE ((bool) asked[2]->responseCallback) << "a plain leave still finishes";
}

TEST_F (TarqaBankMirror, StoredBytesStayInsideTheSlot)
{
    std::vector<uint8_t> tooLong (6000, 7);

    // Data longer than the slot is cut to the slot size, and that size is returned. Null data
    // stores 0 bytes, and slot 128 stores nothing.
    EXPECT_EQ (bank->setTarqaPatchData (1, tooLong.data(), (int) tooLong.size()), SlotSize::tarqaPatch);
    EXPECT_EQ (bank->getTarqaPatchData (1, nullptr), SlotSize::tarqaPatch);
    EXPECT_EQ (bank->setMordaPatchData (1, tooLong.data(), (int) tooLong.size()), SlotSize::mordaPatch);
    EXPECT_EQ (bank->mordaSlots[1].data[63], 0) << "the category text stays terminated";
    EXPECT_EQ (bank->setTarqaPatchData (1, nullptr, 10), 0);
    EXPECT_EQ (bank->getTarqaPatchData (1, nullptr), 0);
    EXPECT_EQ (bank->setTarqaPatchData (128, tooLong.data(), 10), 0);
    EXPECT_TRUE (listener.notices.empty()) << "storing tells no one";

    // What the unit confirmed: a write area larger than the slot is mirrored up to the slot's end.
    bank->tarqaSlots[2].length = 5;
    // The 4096-byte area fills slot 2 through its last byte. Slot 200 and bank 1 are ignored,
    // which leaves the one notice from the valid store.
    bank->storeTarqaPatchData (3, 2, tooLong.data(), 4096);
    bank->storeTarqaPatchData (3, 200, tooLong.data(), 10);
    bank->storeTarqaPatchData (1, 2, nullptr, 10);
    EXPECT_EQ (bank->tarqaSlots[2].data[SlotSize::tarqaPatch - 1], 7);
    EXPECT_EQ (bank->tarqaSlots[2].length, 5) << "length and used flag stay as they were";
    EXPECT_EQ (listener.notices.size(), 1u);
}

//==============================================================================
namespace
{
// Bank 2 of a Tarqatrone Brovane, mirrored and edited through the program's
// dispatcher and request queue.
class TarqaBankWithUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // deliver runs on each bench step, so frames due from the unit reach the queue. The bank
        // is loaded before each test, and slot 10 reads C-10.
        link.unit.fillWithTestContent();
        link.connectTo (bench.queue);
        bench.deliver = [this] { link.deliverDueFrames(); };

        bank->requestFromUnit (2);
        ASSERT_TRUE (bench.runUntilIdle());
        ASSERT_EQ (bank->getPatchName (10), "C-10");
    }

    std::string unitName (int slot) { return link.unit.patchName (2, slot); }

    // The mutator sets itself again each time it runs, so it stays in place for the replies that
    // follow, not just one.
    void unitRefusesRenames()
    {
        // Every rename is answered for another slot: it is never confirmed.
        refuser = [this] (std::vector<uint8_t>& reply)
        {
            // Raising the slot byte makes the reply name another slot, so it never confirms the
            // rename.
            if (reply.size() >= 4 && reply[0] == RESP_SET_PATCH_NAME)
                reply[3] = (uint8_t) (reply[3] + 1);
            link.unit.faults.mutateNextReply = refuser;
        };
        link.unit.faults.mutateNextReply = refuser;
    }

    std::function<void (std::vector<uint8_t>&)> refuser;

    DispatcherBench bench;
    DirectUnitLink link { 2, bench.clock };
    std::unique_ptr<TarqaBank> bank = std::make_unique<TarqaBank>();
};
}

TEST_F (TarqaBankWithUnit, RenameAndSwapShowOnlyOnceTheUnitConfirmed)
{
    // A 20-tick reply delay opens a window in which the unit has the new name but the mirror does
    // not yet.
    link.unit.faults.replyDelayMs = 20;
    ASSERT_EQ (bank->setPatchName (10, "Lead Sixteen 16c"), 0);
    bank->swapPatches (20, slotRange (30, 32));

    ASSERT_TRUE (bench.runUntil ([this] { return unitName (10) == "Lead Sixteen 16c"; }));
    EXPECT_EQ (bank->getPatchName (10), "C-10") << "renamed in the unit, not yet confirmed";

    ASSERT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (bank->getPatchName (10), "Lead Sixteen 16c");
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ (bank->getPatchName (slot).toStdString(), unitName (slot)) << "slot " << slot;
    // The swap pairs 30 with 20 and 31 with 21. So slot 20 shows C-30 and slot 31 shows C-21.
    EXPECT_EQ (bank->getPatchName (20), "C-30");
    EXPECT_EQ (bank->getPatchName (31), "C-21");
}

TEST_F (TarqaBankWithUnit, NothingChangesWhenTheUnitRefusesOrGoesSilent)
{
    // Each round first refuses, then stays silent. A give-up leaves stopped set, so it is cleared
    // before the next round, along with the faults and the unit's state.
    for (const bool silent : { false, true })
    {
        if (silent)
            link.unit.faults.neverAnswer = { REQ_SET_PATCH_NAME, REQ_SWAP_PATCH };
        else
            unitRefusesRenames();

        const auto disconnectsBefore = bench.disconnects;
        const auto before = namesOf (*bank);
        bank->setPatchName (10, "Never");
        ASSERT_TRUE (bench.runUntilIdle (120000));
        EXPECT_EQ (namesOf (*bank), before) << (silent ? "silent" : "refused");
        EXPECT_GT (bench.disconnects, disconnectsBefore) << "the failure ends the sequence";

        link.unit.faults = {};
        link.unit.reboot();
        bench.queue.stopped = false;
    }

    // With no answer to the swap, slots 0 and 1 keep their names.
    link.unit.faults.neverAnswer = { REQ_SWAP_PATCH };
    bank->swapPatches (0, slotRange (1, 2));
    ASSERT_TRUE (bench.runUntilIdle (120000));
    EXPECT_EQ (bank->getPatchName (0), "C-0");
    EXPECT_EQ (bank->getPatchName (1), "C-1");
}

TEST_F (TarqaBankWithUnit, AnAnswerForABankLetGoOfReachesNothing)
{
    // One step sends the rename. Then the bank is destroyed before the reply arrives.
    bank->setPatchName (5, "Gone");
    bench.step();
    bank.reset();

    // The reply comes for a bank no pane holds any more.
    EXPECT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (unitName (5), "Gone");

    // A new mirror reads the rename the unit made, even though no bank saw it confirmed.
    auto fresh = std::make_unique<TarqaBank>();
    fresh->requestFromUnit (2);
    ASSERT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (fresh->getPatchName (5), "Gone");
}
