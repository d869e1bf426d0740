/*
 * Runs the unit sequences (write, paste, insert, cover, swap, rename, backup, restore, favourites,
 * version) against a dispatcher whose transport sends nothing. Every request they post therefore
 * stays in the MsgProc list, where a one-line description of each is compared with the expected
 * run. Most sequences are expected to open with keep and close with leave, with a burn before
 * leave only when they changed the unit. The Sequences fixture wires a FakeDispatcherLink whose
 * callbacks record events and routes status texts into a list. posted() pumps the message loop,
 * then describes and clears the requests, so each call sees only what was posted since the last.
 */
#include "link/LinkWiring.h"
#include "link/dispatch/MsgProc.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseMessages.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/unit/UnitOperations.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"
#include "fakes/FakeDispatcherLink.h"
#include "fakes/FakeSysExTransport.h"
#include "fakes/FakeTransferProgress.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Adds one single-slot range per listed slot, so a test can write a selection as a plain list of
// slots.
juce::SparseSet<int> slotsOf (const std::vector<int>& slots)
{
    juce::SparseSet<int> set;
    for (auto slot : slots)
        set.addRange ({ slot, slot + 1 });
    return set;
}

juce::String describe (const juce::SparseSet<int>& slots)
{
    // slots[i] is the i-th value, not the i-th range, so every slot is listed: a set holding 2 and
    // 3 prints as {2,3}.
    juce::StringArray parts;
    for (int i = 0; i < slots.size(); ++i)
        parts.add (juce::String (slots[i]));
    return "{" + parts.joinIntoString (",") + "}";
}

// One line per request, in the words of the sequences.
juce::String describe (const ComnReqMessage& r)
{
    using S = juce::String;
    // A write whose length is 0 is marked empty, which is how the multi write shows a missing
    // lower part.
    if (auto* q = dynamic_cast<const ReqDownloadMsg*> (&r))       return "write " + S (q->bank) + " " + S (q->slot) + (q->length == 0 ? " empty" : "");
    if (auto* q = dynamic_cast<const ReqUploadMsg*> (&r))         return "read " + S (q->bank) + " " + S (q->slot) + " " + S (q->targetSlot);
    if (auto* q = dynamic_cast<const ReqGetMultiPatchMsg*> (&r))  return "readMulti " + S (q->bank) + " " + S (q->slot) + " " + S (q->targetSlot);
    if (auto* q = dynamic_cast<const ReqSetMultiPatchMsg*> (&r))  return "writeMulti " + S (q->bank) + " " + S (q->slot);
    if (auto* q = dynamic_cast<const ReqInsertPatchMsg*> (&r))    return "insert " + S (q->bank) + " " + S (q->slot) + " " + describe (q->slots);
    if (auto* q = dynamic_cast<const ReqSwapPatchMsg*> (&r))      return "swap " + S (q->bank) + " " + S (q->slot) + " " + describe (q->slots);
    if (auto* q = dynamic_cast<const ReqCoverPatchMsg*> (&r))
        return "cover " + S (q->targetBank) + " " + S (q->targetSlot) + " " + S (q->sourceBank) + " " + describe (q->slots);
    if (auto* q = dynamic_cast<const ReqRenameMsg*> (&r))         return "rename " + S (q->bank) + " " + S (q->slot) + " " + q->name;
    if (auto* q = dynamic_cast<const ReqGetPatchListMsg*> (&r))   return "list " + S (q->bank) + " mode " + S (q->deliveryMode);
    if (auto* q = dynamic_cast<const ReqSetFavMsg*> (&r))         return "setFav " + S ((int) q->ids.size());
    if (auto* q = dynamic_cast<const ReqGetMicroTuning*> (&r))    return "getTuning " + S (q->index);
    if (auto* q = dynamic_cast<const ReqSetMicroTuning*> (&r))    return "setTuning " + S (q->index) + " " + S (q->length);
    if (auto* q = dynamic_cast<const ReqSetArpPhrase*> (&r))      return "setPhrase " + S ((int) q->phrase.size());

    // Requests with no fields the tests check are told apart by code alone. Any other code prints
    // as its number, so an unexpected request still shows up in a failed comparison.
    switch (r.code)
    {
        case REQ_KEEP_SLIENCE:     return "keep";
        case REQ_LEAVE_SLIENCE:    return "leave";
        case REQ_BURN_PATCH:       return "burn";
        case REQ_GET_FAV:          return "getFav";
        case REQ_GET_ARP_PHRASE:   return "getPhrase";
        case REQ_GET_HARDWARE_VER: return "version";
        default:                   return "code " + S (r.code);
    }
}

// Puts the same five bytes into each slot from firstSlot up to, but not including, endSlot, so
// those slots count as filled and the rest stay empty.
void fill (TarqaDat& bank, int firstSlot = 0, int endSlot = 128)
{
    const uint8_t bytes[] = { 1, 2, 3, 4, 5 };
    for (int slot = firstSlot; slot < endSlot; ++slot)
        bank.setTarqaPatchData (slot, bytes, 5);
}

// Fills one slot of both parts and of the multi itself, the case a multi write treats as complete.
void fillMulti (MultiTarqaDat& multi, int slot)
{
    const uint8_t bytes[] = { 9, 9, 9 };
    multi.getPart (false)->setTarqaPatchData (slot, bytes, 3);
    multi.getPart (true)->setTarqaPatchData (slot, bytes, 3);
    multi.setTarqaMultiData (slot, bytes, 3);
}

// The sequences post to a dispatcher that sends nothing, so what they posted
// stays in its queues to be read.
class Sequences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read through a lambda so a test can change deviceType between sequences, as the restore
        // test does.
        unitLink.deviceType = [this] { return deviceType; };
        unitLink.onDisconnect = [this] { events.add ("disconnect"); };
        unitLink.onDetectNext = [this] { events.add ("next device"); };
        unitLink.onEndScan = [this] { events.add ("scan over"); };
        unitLink.onConnectedDevice = [this] (const HardwareVersionRecord& v) { events.add ("model " + juce::String (v.model)); };
        wiring = wireLink ({ &proc, nullptr, &unitLink });
        setStatusTextSink ([this] (const juce::String& text) { statusTexts.add (text); });
    }

    void TearDown() override
    {
        setStatusTextSink (nullptr);
        wiring = nullptr;
        // Resets the line choice that some tests switch to the second line, so it does not carry
        // into the next test.
        selectLine (false);
    }

    juce::StringArray posted()
    {
        // Pumps first, so requests still passing through the message loop reach the dispatcher's
        // list before it is read.
        pumpMessages();

        juce::StringArray lines;
        for (const auto& request : proc.getRequests())
        {
            lines.add (describe (*request));
            // Only the last burn of the run is remembered, for the tests that check its argument.
            if (auto* burn = dynamic_cast<const ReqBurnPatchMsg*> (request.get()))
                burnArgument = burn->argument;
        }
        // Cleared so the next call returns only requests posted after this one.
        proc.clearRequests();
        return lines;
    }

    FakeSysExTransport transport;
    SysExMessageQueue queue { &transport, {}, false };
    FakeTransferProgress progress;
    MsgProc proc { queue, &progress, false };
    FakeDispatcherLink unitLink;
    std::unique_ptr<LinkWiring> wiring;
    juce::StringArray statusTexts, events;
    int deviceType = 2;
    int burnArgument = -1;   // of the last burn posted
};
}

TEST_F (Sequences, WritesSkipEmptySourceSlotsAndBurnOnlyWhatWasWritten)
{
    auto source = std::make_unique<TarqaDat>();
    fill (*source, 4, 6);

    // Slot 3 is empty and takes no target slot, so slots 4 and 5 go to 10 and 11.
    unitWritePatches (2, slotsOf ({ 3, 4, 5 }), source.get(), 10, true, nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "write 2 10", "write 2 11", "burn", "leave" }));

    // Both source slots are empty, so nothing is written and there is no burn, but the keep and
    // leave frame still goes out.
    unitWritePatches (2, slotsOf ({ 0, 1 }), source.get(), 10, true, nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "leave" }));

    fill (*source, 0, 1);
    // Slot 0 is now filled and slot 1 still empty; the expected writes land two apart, at 20, 22
    // and 24.
    unitPastePatches (2, slotsOf ({ 0, 1 }), source.get(), 20, 5, true, nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "write 2 20", "write 2 22", "write 2 24", "burn", "leave" }));
}

TEST_F (Sequences, SecondLinePatchTravelsWithItsExtensionBlock)
{
    selectLine (true);
    auto source = std::make_unique<TarqaDat>();
    // A 5120-byte second-line patch in slot 7, given an extension block of 12 + 100 = 112 bytes
    // below.
    std::vector<uint8_t> patch (5120, 0x33);
    source->setMordaPatchData (7, patch.data(), 5120);

    PatchExtension block;
    block.blockLength = 12 + 100;
    block.word1 = 0x11;
    block.extraLength = 100;
    block.extra = std::make_unique<uint8_t[]> (100);
    source->setPatchExtension (7, &block);

    // With the burn flag false the run is keep, write, leave: three requests, with the write at
    // index 1.
    unitWritePatches (1, slotsOf ({ 7 }), source.get(), 0, false, nullptr);
    pumpMessages();
    const auto requests = proc.getRequests();
    ASSERT_EQ (requests.size(), 3u);

    SysExPayload payload;
    ASSERT_TRUE (requests[1]->buildPayload (payload));
    // The patch's 5120 bytes plus the whole 112-byte block plus 4 more: 5236.
    EXPECT_EQ (payload.size(), 4u + 5120u + 112u);
    proc.clearRequests();
}

TEST (InsertPlan, SplitsTheSelectionIntoSingleRangeMoves)
{
    // The selections are vectors: a table entry outlives the braces it was written with.
    struct Case { std::vector<int> selection; int target; juce::StringArray expected; };
    // A run below the target leaves the next step's slot unchanged, and a run above pushes it on
    // by the run's length. So {10,11} above 4 makes the {20} step start at 6, while {1,2} below 10
    // shifts 6 down to 4 and keeps 10.
    const std::vector<Case> cases {
        { { 2, 3, 7, 8 }, 5, { "5 {2,3}", "5 {7,8}" } },
        { { 10, 11, 20 }, 4, { "4 {10,11}", "6 {20}" } },
        { { 1, 2, 6 }, 10, { "10 {1,2}", "10 {4}" } },
        { { 3, 4, 8 }, 5, { "5 {3,4}", "5 {8}" } },
        { { 5, 9 }, 9, { "9 {5}" } },
        { { 40, 41, 42 }, 3, { "3 {40,41,42}" } },
        { { 3, 4, 5, 9 }, 4, {} },   // the insertion slot lies inside a moved run
    };

    for (const auto& c : cases)
    {
        juce::StringArray steps;
        for (const auto& step : planUnitInsert (c.target, slotsOf (c.selection)))
            steps.add (juce::String (step.slot) + " " + describe (step.slots));
        // The target is printed with a failure so it shows which case's plan was wrong.
        EXPECT_EQ (steps, c.expected) << "target " << c.target;
    }
}

TEST_F (Sequences, InsertThatCannotBeSplitPostsNothingAndSaysSo)
{
    // Target 4 lies inside the run 3 to 5, so no plan exists. Nothing is posted, not even keep or
    // leave, and one status text explains why.
    unitInsertPatches (3, 4, slotsOf ({ 3, 4, 5, 9 }), nullptr);
    EXPECT_TRUE (posted().isEmpty());
    EXPECT_EQ (statusTexts, juce::StringArray ("Insert failed. Insert position not allowed!"));

    unitInsertMultiPatches (1, 5, slotsOf ({ 2, 3, 7, 8 }), nullptr);
    // Multi index 1 appears as bank 129 in the insert requests, and both moves keep 5 as their
    // slot, as in the plan table.
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "insert 129 5 {2,3}", "insert 129 5 {7,8}", "burn", "leave" }));
}

TEST_F (Sequences, EditsInsideTheUnitAreFramedAndBurned)
{
    // Each run of the selection gets its own cover: {0,1} at 30, then {5} at 32, moved on by the
    // two slots of the first run.
    unitCoverPatches (1, 30, slotsOf ({ 0, 1, 5 }), 2, nullptr, nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "cover 1 30 2 {0,1}", "cover 1 32 2 {5}", "burn", "leave" }));

    unitCoverMultiPatches (0, 7, slotsOf ({ 3 }), 4, nullptr, nullptr);
    // Multi banks appear as 128 plus the index, so multi 0 is 128 and source multi 4 is 132.
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "cover 128 7 132 {3}", "burn", "leave" }));

    unitSwapMultiPatches (2, 10, slotsOf ({ 1, 2 }), nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "swap 130 10 {1,2}", "burn", "leave" }));

    // Two names are too few for a multi and its two parts, so nothing is posted.
    unitRenameMultiPatchParts (1, 6, { "Multi", "Upper" }, nullptr);
    EXPECT_TRUE (posted().isEmpty());

    unitRenameMultiPatchParts (1, 6, { "Multi", "Upper", "Lower" }, nullptr);
    // The parts are renamed first, in banks 9 and 14 (8 and 13 plus the multi index 1), and the
    // multi itself last, as 129.
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "rename 9 6 Upper", "rename 14 6 Lower", "rename 129 6 Multi", "burn", "leave" }));
}

TEST_F (Sequences, MultiWithoutWhatItsLineNeedsIsNotWrittenAndTakesNoSlot)
{
    auto source = std::make_unique<MultiTarqaDat>();
    fillMulti (*source, 1);
    const uint8_t bytes[] = { 9 };
    source->getPart (true)->setTarqaPatchData (0, bytes, 1);   // slot 0: lower part only
    source->getPart (false)->setTarqaPatchData (2, bytes, 1);  // slot 2: upper part only

    // Slot 0 lacks the upper part and is skipped. Slot 1 goes to 50 and slot 2 to 51, its missing
    // lower part written empty, so the skipped slot takes no target slot.
    unitWriteMultiPatches (1, slotsOf ({ 0, 1, 2 }), source.get(), 50, true, nullptr);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "write 9 50", "write 14 50", "writeMulti 1 50",
                                              "write 9 51", "write 14 51 empty", "writeMulti 1 51", "burn", "leave" }));
    // 2 counts slots 1 and 2, the only ones written.
    EXPECT_EQ (progress.multis, 2) << "told before the requests";

    selectLine (true);
    EXPECT_FALSE (unitWriteMultiPatch (source.get(), 1, nullptr, 1, 0)) << "second line: no part of that line";
    EXPECT_TRUE (posted().isEmpty());
}

TEST_F (Sequences, BackupReadsEveryBankThenFavouritesTablesAndPhrase)
{
    auto image = std::make_unique<UnitBackupImage>();
    juce::SparseSet<int> singles, multis;
    singles.addRange ({ 0, 8 });
    multis.addRange ({ 0, 5 });

    // Eight single banks and five multi banks are read; each multi bank adds 128 to the progress
    // count.
    unitBackup (singles, multis, true, image.get());
    auto lines = posted();
    // The whole run is 3006 requests. Only its 36-line tail (keep, favourites, 32 tables, phrase,
    // leave) is checked line by line.
    EXPECT_EQ (lines.size(), 3006);
    EXPECT_EQ (progress.multis, 5 * 128);

    juce::StringArray tail { "keep", "getFav" };
    for (int i = 0; i < 32; ++i)
        tail.add ("getTuning " + juce::String (i));
    tail.add ("getPhrase");
    tail.add ("leave");
    lines.removeRange (0, lines.size() - tail.size());
    EXPECT_EQ (lines, tail);

    unitBackup (singles, multis, false, image.get());
    // With the flag false the run is one request shorter.
    EXPECT_EQ (posted().size(), 3005);
}

TEST_F (Sequences, RestoreSendsWhatTheImageHoldsAndBurnsWithTheModelsByte)
{
    auto image = std::make_unique<UnitBackupImage>();
    for (auto& bank : image->banks)
        fill (bank);
    // One empty slot keeps bank 2 out of the banks the restore writes at slot 0.
    image->banks[2].setTarqaPatchData (77, nullptr, 0);
    // Only multi 3 is filled, so 11 and 16 (8 + 3 and 13 + 3) are the only part banks expected
    // among the writes.
    for (int slot = 0; slot < 128; ++slot)
        fillMulti (image->multis[3], slot);
    image->favourites.ids = { 1, 2, 3 };
    image->microTunings[4].length = 10;
    image->arpPhrase.assign (20, 1);

    for (int type : { 2, 6 })
    {
        deviceType = type;
        unitRestore (true, *image);
        auto lines = posted();

        juce::StringArray banksWritten;
        // Collects each bank written at slot 0, once, reading the bank as the number between
        // "write" and the slot.
        for (const auto& line : lines)
            if (line.startsWith ("write ") && line.endsWith (" 0"))
                banksWritten.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("write ", false, false).upToFirstOccurrenceOf (" ", false, false));
        EXPECT_EQ (banksWritten, juce::StringArray ({ "0", "1", "3", "4", "5", "6", "7", "11", "16" })) << "bank 2 is not full";

        lines.removeRange (0, lines.size() - 6);
        EXPECT_EQ (lines, juce::StringArray ({ "keep", "setFav 3", "setTuning 4 10", "setPhrase 20", "burn", "leave" }));
        // The burn argument follows the device type the link reports: 0 for type 2 and 1 for type
        // 6.
        EXPECT_EQ (burnArgument, type >= 5 ? 1 : 0);
    }

    // An image without tables or phrase sends none; a first-line restore no phrase.
    image->microTunings[4].length = 0;
    // A table length of 0 drops setTuning and the false flag drops setPhrase, leaving only
    // favourites before the burn.
    unitRestore (false, *image);
    auto lines = posted();
    lines.removeRange (0, lines.size() - 4);
    EXPECT_EQ (lines, juce::StringArray ({ "keep", "setFav 3", "burn", "leave" }));
}

TEST_F (Sequences, FavouritesListsFollowTheBankCountTheUnitReports)
{
    FavFile favourites;
    struct Case { int count; int singles; int multis; };
    // Each case pairs a reported bank count with the lists expected. 8 and 3 ask for that many
    // single lists; 13 asks for 18 single lists and 2 multi lists; 200 is held to 18 and 5; a
    // negative count asks for none.
    for (const auto& c : { Case { 8, 8, 0 }, Case { 3, 3, 0 }, Case { 18, 18, 5 }, Case { 13, 18, 2 }, Case { 200, 18, 5 }, Case { -4, 0, 0 } })
    {
        unitRequestPatchLists (&favourites, c.count);
        juce::StringArray expected { "keep" };
        for (int bank = 0; bank < c.singles; ++bank)
            expected.add ("list " + juce::String (bank) + " mode 1");
        for (int index = 0; index < c.multis; ++index)
            expected.add ("list " + juce::String (0x80 | index) + " mode 1");
        expected.add ("leave");
        EXPECT_EQ (posted(), expected) << c.count << " bank names";
    }

    unitSendFavourites ({ 5, 6 }, true);
    EXPECT_EQ (posted(), juce::StringArray ({ "keep", "setFav 2", "burn", "leave" }));
    // The favourites burn carries 2, unlike the restore's 0 or 1.
    EXPECT_EQ (burnArgument, 2);
}

TEST_F (Sequences, VersionReplyConnectsOrMovesTheScanOn)
{
    struct Case { bool scanning; bool supported; juce::StringArray events; juce::StringArray texts; };
    const std::vector<Case> cases {
        { false, true, { "model 5" }, {} },
        { true, true, { "scan over", "model 5" }, {} },
        { true, false, { "next device" }, {} },
        { false, false, { "disconnect" }, { "The device is not supported." } },
    };

    for (const auto& c : cases)
    {
        events.clear();
        statusTexts.clear();
        // Captures the case by reference; it lives until the loop moves on, which is after the
        // callback below runs.
        unitLink.scanning = [&c] { return c.scanning; };
        requestHardwareVersion();
        pumpMessages();
        auto version = proc.getRequests();
        ASSERT_EQ (version.size(), 1u);

        CommRespMessage::Ptr response;
        if (c.supported)
        {
            auto* v = new RespGetHardwareVer();
            v->model = 5;
            response = v;
        }
        else
        {
            response = new CommRespMessage (RESP_GET_HARDWARE_VER, 1, "The device is not supported.");
        }

        // Returns true only for a supported reply. Supported during a scan ends the scan before
        // connecting. Unsupported moves to the next device while scanning, and otherwise
        // disconnects and shows the reply's text.
        EXPECT_EQ (version[0]->responseCallback (response.get()), c.supported);
        EXPECT_EQ (events, c.events);
        EXPECT_EQ (statusTexts, c.texts);
        proc.clearRequests();
    }
}

TEST_F (Sequences, EachBurnCarriesTheArgumentOfItsOwnSequence)
{
    // Sequences posted one after the other share the queue; a burn argument
    // must not travel from one sequence's burn to another's.
    deviceType = 5;
    auto image = std::make_unique<UnitBackupImage>();
    juce::SparseSet<int> selection;
    selection.addRange ({ 3, 4 });

    unitSendFavourites ({ 5, 6 }, true);
    unitSwapPatches (1, 10, selection, nullptr);
    unitRestore (false, *image);
    unitSwapPatches (1, 12, selection, nullptr);
    pumpMessages();

    std::vector<int> arguments;
    for (const auto& request : proc.getRequests())
        if (auto* burn = dynamic_cast<const ReqBurnPatchMsg*> (request.get()))
            arguments.push_back (burn->argument);

    // One burn per sequence, in posting order: favourites 2, swap 0, restore 1 for device type 5,
    // swap 0 again.
    EXPECT_EQ (arguments, (std::vector<int> { 2, 0, 1, 0 }));

    SysExPayload payload;
    // An argument adds one trailing byte to the burn payload; without one the payload is two
    // bytes.
    ASSERT_TRUE (ReqBurnPatchMsg (1).buildPayload (payload));
    EXPECT_EQ (payload.raw(), (std::vector<uint8_t> { 20, 0, 1 }));
    ASSERT_TRUE (ReqBurnPatchMsg().buildPayload (payload));
    EXPECT_EQ (payload.raw(), (std::vector<uint8_t> { 20, 0 }));
    proc.clearRequests();
}
