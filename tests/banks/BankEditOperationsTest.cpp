/*
 * Tests the bank manager's edits on bank files of every kind: insert, swap, copy between panes,
 * clipboard copy and paste, sort, delete, property edits, and a save that fails. The FileEdit
 * fixture opens a file bank whose slots hold markers equal to their slot numbers. Each test
 * compares the pane's prints with an expectation built by expectedAfter, or with a reference bank
 * loaded from the same file and edited through the bank's own methods. A refused edit must post
 * its status text and leave the file's bytes unchanged, and expectFileMatchesPane checks that pane
 * and file agree afterwards. Each suite runs once for every kind in allKinds.
 */
#include "ManagerTestSupport.h"
#include "banks/manager/BankEditTexts.h"
#include "banks/model/ConstantTables.h"

using namespace managertest;

namespace
{
// Marks a case that must post no status: the checks compare status.take() with said() whenever the
// expected text is empty.
const juce::String accepted;   // no status text

/** A file bank of each kind, on its line, with slots 0..filled-1 holding markers 0..filled-1. */
class FileEdit : public ManagerFixture, public ::testing::WithParamInterface<Kind>
{
protected:
    // The LineScope is chosen by isMorda of the parameter kind and is built only after the base
    // fixture is set up.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        line = std::make_unique<LineScope> (isMorda (kind));
    }

    // The base fixture is torn down first; the line scope is reset only afterwards.
    void TearDown() override
    {
        ManagerFixture::TearDown();
        line.reset();
    }

    // Builds a slot-to-marker map with marker equal to slot, drops the emptied slots, writes the
    // file and opens it. For example, openFilled ("x", 5, { 3 }) fills slots 0, 1, 2 and 4 with
    // markers 0, 1, 2 and 4, and slot 3 stays empty. The `file` member is overwritten on each
    // call, so bytesOf (file) always refers to the bank opened last.
    int openFilled (const juce::String& name, int filled, std::vector<int> emptied = {})
    {
        std::map<int, int> content;

        for (int slot = 0; slot < filled; ++slot)
            content[slot] = slot;

        for (auto slot : emptied)
            content.erase (slot);

        file = makeBankFile (kind, name, content);
        return open (kind, file);
    }

    // Reads the file afresh into a bank of the matching class, apart from the manager's pane, for
    // use as a reference or as a reader of what was saved.
    std::unique_ptr<BankDatBase> loadBank (const juce::File& from)
    {
        if (isMulti (kind))
        {
            auto bank = std::make_unique<MultiTarqaDat>();
            bank->load (from.getFullPathName());
            return bank;
        }

        auto bank = std::make_unique<TarqaDat>();
        bank->load (from.getFullPathName());
        return bank;
    }

    // Dereferences the pane's bank directly, so the pane must be open.
    BankDatBase& bankOf (int pane) { return *manager->getPaneBank (pane); }

    // Replaces each changed slot's print in the snapshot with the print of its new marker, or with
    // an empty string when the marker is negative, which stands for an emptied slot. For example,
    // { { 3, -1 }, { 20, 1 } } empties slot 3 and shows marker 1 at slot 20.
    std::vector<juce::String> expectedAfter (std::map<int, int> changes, std::vector<juce::String> before)
    {
        for (auto [slot, marker] : changes)
            before[(size_t) slot] = marker < 0 ? juce::String() : printOf (kind, marker);

        return before;
    }

    // Fixed for each parameterised instance; every helper above uses it.
    const Kind kind = GetParam();
    std::unique_ptr<LineScope> line;
    juce::File file;
};

// Names each instantiation after its kind.
std::string nameOf (const ::testing::TestParamInfo<Kind>& info) { return kindName (info.param); }
}

//==============================================================================
struct InsertCase
{
    // Passed to SCOPED_TRACE and used as the file name, so failures point to the case.
    const char* name;
    // Inclusive slot ranges given to slots(), so { 10, 12 } selects slots 10, 11 and 12.
    std::initializer_list<std::pair<int, int>> selection;
    int target;
    // The reference bank inserts at target + 1 when this is 2, and at target for any other value.
    int position;
    // Slots left empty in the 40-slot bank before the edit.
    std::vector<int> emptied;
    // Expected status text; accepted means none.
    juce::String text;
};

class InsertRules : public FileEdit {};

TEST_P (InsertRules, RefuseOrMoveAsTheSlotRulesSay)
{
    // Insert points that would leave the block where it stands are refused: before slots 10
    // through 13, and after 9, which is the same point as before 10. Before 14 is the first place
    // that moves it. An empty slot inside the selection gives insertEmptyItem. An empty slot that
    // the block would pass over, or an empty target, gives insertPositionNotAllowed.
    const InsertCase cases[] = {
        { "block 10-12 before 10", { { 10, 12 } }, 10, 1, {}, BankEditTexts::insertPositionNotAllowed },
        { "block 10-12 before 11", { { 10, 12 } }, 11, 1, {}, BankEditTexts::insertPositionNotAllowed },
        { "block 10-12 before 12", { { 10, 12 } }, 12, 0, {}, BankEditTexts::insertPositionNotAllowed },
        { "block 10-12 before 13", { { 10, 12 } }, 13, 1, {}, BankEditTexts::insertPositionNotAllowed },
        { "block 10-12 after 9",   { { 10, 12 } }, 9, 2, {}, BankEditTexts::insertPositionNotAllowed },
        { "block 10-12 before 14", { { 10, 12 } }, 14, 1, {}, accepted },
        { "block 10-12 after 3",   { { 10, 12 } }, 3, 2, { 3 }, accepted },   // slot 3 stays out of the span
        { "p inside 20-22",        { { 5, 5 }, { 20, 22 } }, 21, 1, {}, BankEditTexts::insertPositionNotAllowed },
        { "p after lone slot 5",   { { 5, 5 }, { 20, 22 } }, 6, 1, {}, accepted },
        { "empty selected slot",   { { 10, 12 } }, 20, 1, { 11 }, BankEditTexts::insertEmptyItem },
        { "empty slot passed over on the way up",   { { 10, 12 } }, 20, 1, { 16 }, BankEditTexts::insertPositionNotAllowed },
        { "empty slot passed over on the way down", { { 10, 12 } }, 5, 1, { 7 }, BankEditTexts::insertPositionNotAllowed },
        { "empty target after the block",           { { 10, 12 } }, 19, 2, { 19 }, BankEditTexts::insertPositionNotAllowed },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh 40-slot file and releases its pane at the end, so no edit carries
        // over to the next case.
        const auto pane = openFilled (c.name, 40, c.emptied);
        // Snapshot taken before the edit, so a refusal can be shown to leave the file byte for
        // byte the same.
        const auto bytes = bytesOf (file);
        const auto selection = slots (c.selection);
        // Loaded before the edit, so it still holds the original order when the comparison below
        // runs.
        auto reference = loadBank (file);

        manager->insertPatches (pane, c.target, c.position, selection);
        EXPECT_EQ (status.take(), c.text.isEmpty() ? said() : said (c.text));

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (bytesOf (file), bytes);
        }
        else
        {
            // The block lands where the bank's own insert puts it, and the file says so.
            reference->insertPatches (c.position == 2 ? c.target + 1 : c.target, selection);
            // An accepted move must rewrite the file, not just the pane.
            EXPECT_NE (bytesOf (file), bytes);
        }

        // On refusal the reference is never edited, so this also proves that the pane did not
        // change.
        EXPECT_EQ (prints (bankOf (pane)), prints (*reference));
        expectFileMatchesPane (kind, pane);
        manager->releasePane (pane);
    }
}

// Inserting before 128, one past the last slot, moves the block 10-12 to the last three slots, so
// slot 125 holds marker 10.
TEST_P (InsertRules, AfterTheLastSlotMovesTheBlockToTheEnd)
{
    const auto pane = openFilled ("end", SlotSize::slotsPerBank);
    const auto selection = slots ({ { 10, 12 } });
    auto reference = loadBank (file);

    manager->insertPatches (pane, 128, 1, selection);
    EXPECT_TRUE (status.take().empty());

    reference->insertPatches (128, selection);
    EXPECT_EQ (prints (bankOf (pane)), prints (*reference));
    EXPECT_EQ (print (bankOf (pane), 125), printOf (kind, 10)) << "the block stands at the end";
    expectFileMatchesPane (kind, pane);
    manager->releasePane (pane);
}

// With block 10-12 inserted before 14, slot 13's marker drops to slot 10 and the block shifts up
// to 11-13.
TEST_P (InsertRules, BlockBeforeTheNextSlotMovesByOne)
{
    const auto pane = openFilled ("bank", 20);
    const auto before = prints (bankOf (pane));
    manager->insertPatches (pane, 14, 1, slots ({ { 10, 12 } }));
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 10, 13 }, { 11, 10 }, { 12, 11 }, { 13, 12 } }, before));
    expectFileMatchesPane (kind, pane);
}

INSTANTIATE_TEST_SUITE_P (AllKinds, InsertRules, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
struct SwapCase
{
    // Passed to SCOPED_TRACE and used as the file name.
    const char* name;
    std::initializer_list<std::pair<int, int>> selection;
    // First slot of the run that the selection is exchanged with.
    int target;
    juce::String text;
};

class SwapRules : public FileEdit {};

TEST_P (SwapRules, RefuseOrExchangeAsTheSlotRulesSay)
{
    // A selection that would run past slot 127 from the target gives swapRangeExceeded: 3 slots at
    // 126 need 126-128. A target strictly inside the selection, or between two selected ranges, is
    // refused, while a target on the first or last selected slot is accepted. At 128 a single slot
    // gets swapPositionNotAllowed, but two slots get swapRangeExceeded.
    const SwapCase cases[] = {
        { "3 slots to 126",        { { 10, 12 } }, 126, BankEditTexts::swapRangeExceeded },
        { "11 slots to 118",       { { 10, 20 } }, 118, BankEditTexts::swapRangeExceeded },
        { "1 slot to 127",         { { 10, 10 } }, 127, accepted },
        { "1 slot to 0",           { { 10, 10 } }, 0, accepted },
        { "2 slots to 126",        { { 10, 11 } }, 126, accepted },
        { "target inside 10-20",   { { 10, 20 } }, 15, BankEditTexts::swapPositionNotAllowed },
        { "target on the last",    { { 10, 20 } }, 20, accepted },
        { "target on the first",   { { 10, 20 } }, 10, accepted },
        { "two ranges, overlapping target", { { 1, 1 }, { 3, 3 } }, 2, BankEditTexts::swapPositionNotAllowed },
        { "two ranges far away",   { { 1, 1 }, { 3, 3 } }, 20, accepted },
        { "1 slot after the last", { { 10, 10 } }, 128, BankEditTexts::swapPositionNotAllowed },
        { "2 slots after the last", { { 10, 11 } }, 128, BankEditTexts::swapRangeExceeded },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A full bank, so every target slot holds a patch.
        const auto pane = openFilled (c.name, SlotSize::slotsPerBank);
        const auto bytes = bytesOf (file);
        const auto selection = slots (c.selection);
        auto reference = loadBank (file);

        manager->swapPatches (pane, c.target, selection);
        EXPECT_EQ (status.take(), c.text.isEmpty() ? said() : said (c.text));

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (bytesOf (file), bytes);
        }
        else
            reference->swapPatches (c.target, selection);

        EXPECT_EQ (prints (bankOf (pane)), prints (*reference));
        expectFileMatchesPane (kind, pane);
        manager->releasePane (pane);
    }
}

// Slots 1 and 3 are exchanged with the consecutive slots 20 and 21. Slot 21 is empty, so slot 3
// ends up empty and slot 21 takes marker 3: empty slots are swapped like any other.
TEST_P (SwapRules, ExchangesWithTheSlotsFromTarget)
{
    const auto pane = openFilled ("bank", 30, { 21 });
    const auto before = prints (bankOf (pane));
    manager->swapPatches (pane, 20, slots ({ { 1, 1 }, { 3, 3 } }));
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 1, 20 }, { 3, -1 }, { 20, 1 }, { 21, 3 } }, before));
    expectFileMatchesPane (kind, pane);
}

INSTANTIATE_TEST_SUITE_P (AllKinds, SwapRules, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
class CopyBetweenFiles : public FileEdit {};

// The source's slot 7 is empty; copying 3 and 7 to slot 20 writes them consecutively, so slot 21
// becomes empty rather than being skipped.
TEST_P (CopyBetweenFiles, KeepsOrderAndCarriesEmptySlots)
{
    const auto source = openFilled ("source", 10, { 7 });
    const auto destination = openFilled ("destination", 30);
    const auto before = prints (bankOf (destination));

    manager->copyPatches (destination, 20, 1, slots ({ { 3, 3 }, { 7, 7 } }), source);
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (prints (bankOf (destination)), expectedAfter ({ { 20, 3 }, { 21, -1 } }, before));
    expectFileMatchesPane (kind, destination);
}

TEST_P (CopyBetweenFiles, RangeMustFitFromTarget)
{
    const auto source = openFilled ("source", 10);
    const auto destination = openFilled ("destination", 2);
    // openFilled last wrote the destination, so `file` is the destination's file here.
    const auto bytes = bytesOf (file);

    // Two slots from 127 would need slots 127 and 128, so the copy is refused.
    manager->copyPatches (destination, 127, 1, slots ({ { 0, 1 } }), source);
    EXPECT_EQ (status.take(), said (BankEditTexts::copyRangeExceeded));
    EXPECT_EQ (bytesOf (file), bytes);

    // Nothing fits after the last slot, not even one patch.
    manager->copyPatches (destination, 128, 1, slots ({ { 4, 4 } }), source);
    EXPECT_EQ (status.take(), said (BankEditTexts::copyRangeExceeded));
    EXPECT_EQ (bytesOf (file), bytes);

    // A single slot at 127 fits exactly.
    manager->copyPatches (destination, 127, 1, slots ({ { 4, 4 } }), source);
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (print (bankOf (destination), 127), printOf (kind, 4));
    expectFileMatchesPane (kind, destination);
}

TEST_P (CopyBetweenFiles, OverlapWithinOneBankCopiesWhatWasSelected)
{
    // Both browsers show the same file: one pane, one bank.
    const auto pane = openFilled ("shared", 30);
    // Opening the same file again must return the same pane, so source and destination share one
    // bank.
    ASSERT_EQ (open (kind, file), pane);
    const auto before = prints (bankOf (pane));

    // Slots 10-19 copied to 15 overlap the source. The expected result of markers 10..19 at 15..24
    // shows that the selection is read as it was before any write. A slot-by-slot forward copy
    // would instead repeat markers 10..14.
    manager->copyPatches (pane, 15, 1, slots ({ { 10, 19 } }), pane);

    std::map<int, int> changes;

    for (int i = 0; i < 10; ++i)
        changes[15 + i] = 10 + i;

    EXPECT_EQ (prints (bankOf (pane)), expectedAfter (changes, before));
    expectFileMatchesPane (kind, pane);

    // And downwards.
    const auto middle = prints (bankOf (pane));
    // Slots 8-12 copied down to 5 also overlap, and slots 5-9 must end with markers 8-12.
    manager->copyPatches (pane, 5, 1, slots ({ { 8, 12 } }), pane);
    std::map<int, int> down;

    for (int i = 0; i < 5; ++i)
        down[5 + i] = 8 + i;

    EXPECT_EQ (prints (bankOf (pane)), expectedAfter (down, middle));
}

TEST_P (CopyBetweenFiles, SingleAndMultiBanksNeverMix)
{
    const auto source = openFilled ("source", 4);
    // Picks the kind on the same line with the other single or multi form.
    const auto other = isMulti (kind) ? (isMorda (kind) ? Kind::mordaSingle : Kind::tarqaSingle)
                                      : (isMorda (kind) ? Kind::mordaMulti : Kind::tarqaMulti);
    const auto otherFile = makeFullBankFile (other, "other", 4);
    const auto destination = open (other, otherFile);
    const auto bytes = bytesOf (otherFile);

    // Copying across the single and multi forms posts no status and leaves the destination file
    // untouched.
    manager->copyPatches (destination, 10, 1, slots ({ { 0, 1 } }), source);
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (bytesOf (otherFile), bytes);
}

INSTANTIATE_TEST_SUITE_P (AllKinds, CopyBetweenFiles, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
struct PasteCase
{
    const char* name;
    // Placed at slots 0 and up of a fresh source bank, then copied with selection 0-3.
    std::vector<int> clipboard;   // markers, copied from a bank that holds them at slots 0..
    int target;
    // Number of selected slots at the target when pasting.
    int selectedCount;
    juce::String text;
    // Expected slot-to-marker changes; an empty map means the destination is unchanged.
    std::map<int, int> pasted;    // slot -> marker afterwards
};

class Paste : public FileEdit {};

TEST_P (Paste, FollowsTheClipboardRules)
{
    // One selected slot takes the whole clipboard from the target if it fits: 3 entries at 126
    // would need 126-128, while at 125 they fill 125-127. Selecting more slots than the clipboard
    // holds repeats the entries in order, so 3 into 5 gives 60, 61, 62, 60, 61. Selecting 2 or 3
    // slots for 3 entries is refused. An empty clipboard is refused whatever is selected.
    const PasteCase cases[] = {
        { "3 into one slot at 126",  { 60, 61, 62 }, 126, 1, BankEditTexts::pasteRangeExceeded, {} },
        { "3 into one slot at 125",  { 60, 61, 62 }, 125, 1, accepted, { { 125, 60 }, { 126, 61 }, { 127, 62 } } },
        { "1 into 5 slots",          { 60 }, 30, 5, accepted, { { 30, 60 }, { 31, 60 }, { 32, 60 }, { 33, 60 }, { 34, 60 } } },
        { "1 into one slot at 127",  { 60 }, 127, 1, accepted, { { 127, 60 } } },
        { "1 after the last slot",   { 60 }, 128, 1, BankEditTexts::pasteRangeExceeded, {} },
        { "3 after the last slot",   { 60, 61, 62 }, 128, 1, BankEditTexts::pasteRangeExceeded, {} },
        { "3 into 2 slots",          { 60, 61, 62 }, 30, 2, BankEditTexts::selectSlotToPaste, {} },
        { "3 into 3 slots",          { 60, 61, 62 }, 30, 3, BankEditTexts::selectSlotToPaste, {} },
        { "3 into 5 slots",          { 60, 61, 62 }, 30, 5, accepted, { { 30, 60 }, { 31, 61 }, { 32, 62 }, { 33, 60 }, { 34, 61 } } },
        { "empty clipboard",         {}, 30, 1, BankEditTexts::nothingInClipboard, {} },
        { "empty clipboard, 2 slots",{}, 30, 2, BankEditTexts::nothingInClipboard, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<int, int> content;

        for (size_t i = 0; i < c.clipboard.size(); ++i)
            content[(int) i] = c.clipboard[i];

        const auto source = open (kind, makeBankFile (kind, "source", content));
        // Slots 0-3 are selected whatever the clipboard size, and empty selected slots are left
        // out of the clipboard. An empty list therefore copies nothing, and the paste reports
        // nothingInClipboard.
        manager->copyToClipboard (source, slots ({ { 0, 3 } }));
        // Releasing the source leaves the clipboard intact for the paste below.
        manager->releasePane (source);

        const auto pane = openFilled ("destination", 40);
        const auto bytes = bytesOf (file);
        const auto before = prints (bankOf (pane));

        manager->pasteFromClipboard (pane, c.target, c.selectedCount);
        EXPECT_EQ (status.take(), c.text.isEmpty() ? said() : said (c.text));
        // Checked for refusals too, where the empty map expects the pane to match the snapshot.
        EXPECT_EQ (prints (bankOf (pane)), expectedAfter (c.pasted, before));

        // The byte check runs only for refusals; accepted pastes are covered by the print check
        // and expectFileMatchesPane.
        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (bytesOf (file), bytes);
        }

        expectFileMatchesPane (kind, pane);
        manager->releasePane (pane);
    }
}

// Slot 4 of the source is empty, so copying 3-5 yields two entries that paste contiguously at 10
// and 11. copyPatches, by contrast, carries empty slots along.
TEST_P (Paste, CopySkipsEmptySelectedSlots)
{
    const auto source = openFilled ("source", 8, { 4 });
    const auto destination = openFilled ("destination", 20);
    const auto before = prints (bankOf (destination));

    manager->copyToClipboard (source, slots ({ { 3, 5 } }));
    manager->pasteFromClipboard (destination, 10, 1);
    EXPECT_EQ (prints (bankOf (destination)), expectedAfter ({ { 10, 3 }, { 11, 5 } }, before));
    expectFileMatchesPane (kind, destination);
}

TEST_P (Paste, WalksTheClipboardsUsedEntriesAcrossHoles)
{
    // A clipboard filled from the instrument keeps the unit's slot numbers, holes and all.
    auto& clipboard = isMulti (kind) ? static_cast<BankDatBase&> (manager->getClipboardMultiBank())
                                     : manager->getClipboardBank();
    // Entries at slots 0, 5 and 9 leave holes in the clipboard bank, and a paste must take only
    // the used entries.
    put (clipboard, 0, 70);
    put (clipboard, 5, 75);
    put (clipboard, 9, 79);

    const auto pane = openFilled ("destination", 40);
    const auto before = prints (bankOf (pane));

    // One slot at 20 receives 70, 75 and 79 at 20-22.
    manager->pasteFromClipboard (pane, 20, 1);
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 20, 70 }, { 21, 75 }, { 22, 79 } }, before));

    // Five slots from 30 cycle through the used entries: 70, 75, 79, 70, 75.
    manager->pasteFromClipboard (pane, 30, 5);
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 20, 70 }, { 21, 75 }, { 22, 79 },
                                                        { 30, 70 }, { 31, 75 }, { 32, 79 }, { 33, 70 }, { 34, 75 } }, before));
    EXPECT_TRUE (status.take().empty());
    expectFileMatchesPane (kind, pane);
}

TEST_P (Paste, EachKindHasItsOwnClipboard)
{
    const auto single = isMorda (kind) ? Kind::mordaSingle : Kind::tarqaSingle;
    const auto multi = isMorda (kind) ? Kind::mordaMulti : Kind::tarqaMulti;
    // Both banks are opened on the fixture's line, apart from the fixture's own file.
    const auto singlePane = open (single, makeFullBankFile (single, "single", 4));
    const auto multiFile = makeFullBankFile (multi, "multi", 4);
    const auto multiPane = open (multi, multiFile);
    const auto bytes = bytesOf (multiFile);

    // A single-bank copy fills only the single clipboard, so the multi paste below finds nothing.
    manager->copyToClipboard (singlePane, slots ({ { 0, 1 } }));
    manager->pasteFromClipboard (multiPane, 10, 1);
    EXPECT_EQ (status.take(), said (BankEditTexts::nothingInClipboard));
    EXPECT_EQ (bytesOf (multiFile), bytes);

    // An earlier multi copy stays through a later single copy.
    manager->copyToClipboard (multiPane, slots ({ { 2, 2 } }));
    manager->copyToClipboard (singlePane, slots ({ { 3, 3 } }));
    manager->pasteFromClipboard (multiPane, 10, 1);
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (print (bankOf (multiPane), 10), printOf (multi, 2));
    expectFileMatchesPane (multi, multiPane);
}

// TEST_F has no parameter, so each multi kind opens its own LineScope inside the loop.
TEST_F (ManagerFixture, MultiClipboardTakesOnlyCompleteMultis)
{
    for (auto kind : { Kind::tarqaMulti, Kind::mordaMulti })
    {
        SCOPED_TRACE (kindName (kind));
        const LineScope line (isMorda (kind));
        const auto pane = open (kind, makeFullBankFile (kind, "bank", 10));
        auto& bank = dynamic_cast<MultiTarqaDat&> (*manager->getPaneBank (pane));
        // Clearing both kinds of lower-part patch data at slot 2 makes that multi incomplete.
        bank.lowerPart.setTarqaPatchData (2, nullptr, 0);
        bank.lowerPart.setMordaPatchData (2, nullptr, 0);

        // Of slots 1-3 only the complete multis 1 and 3 are taken, and they are packed, so
        // clipboard slot 1 holds the multi from slot 3.
        manager->copyToClipboard (pane, slots ({ { 1, 3 } }));
        EXPECT_EQ (manager->getClipboardMultiBank().countComplete(), 2);
        EXPECT_EQ (print (manager->getClipboardMultiBank(), 1), printOf (kind, 3));
        manager->releasePane (pane);
    }
}

INSTANTIATE_TEST_SUITE_P (AllKinds, Paste, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
class Sort : public FileEdit {};

TEST_P (Sort, RewritesInOrderSavesAndLeavesTheClipboardAlone)
{
    // Slot 4 is empty. Slots 2-3 are copied first, so the paste afterwards shows whether sorting
    // touched the clipboard.
    const auto pane = openFilled ("bank", 12, { 4 });
    const auto before = prints (bankOf (pane));
    manager->copyToClipboard (pane, slots ({ { 2, 3 } }));

    // Reversed over the first ten slots; the rest stays.
    manager->sortPatches (pane, { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    EXPECT_EQ (status.take(), said (BankEditTexts::sortSucceeded));

    std::map<int, int> sorted;

    for (int i = 0; i < 10; ++i)
        sorted[i] = 9 - i == 4 ? -1 : 9 - i;

    EXPECT_EQ (prints (bankOf (pane)), expectedAfter (sorted, before));
    expectFileMatchesPane (kind, pane);

    // The paste still brings what was copied.
    const auto afterSort = prints (bankOf (pane));
    // The clipboard still holds markers 2 and 3, not whatever slots 2 and 3 hold after the sort.
    manager->pasteFromClipboard (pane, 20, 1);
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 20, 2 }, { 21, 3 } }, afterSort));
    expectFileMatchesPane (kind, pane);
}

TEST_P (Sort, AnOrderThatWouldLoseAPatchChangesNothing)
{
    const auto pane = openFilled ("bank", 4);
    const auto bytes = bytesOf (file);

    // A duplicated index, an index past the last slot and a negative index are each refused with
    // no status and no file change.
    for (auto order : { std::vector<int> { 1, 1, 2 }, std::vector<int> { 0, 128 }, std::vector<int> { -1 } })
    {
        manager->sortPatches (pane, order);
        EXPECT_TRUE (status.take().empty());
        EXPECT_EQ (bytesOf (file), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P (AllKinds, Sort, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
class DeleteAndProperties : public FileEdit {};

TEST_P (DeleteAndProperties, DeleteEmptiesTheSlotsAndSaves)
{
    const auto pane = openFilled ("bank", 10);
    const auto before = prints (bankOf (pane));
    // Deletes slot 1 and the range 3-4 in one call.
    manager->deletePatches (pane, slots ({ { 1, 1 }, { 3, 4 } }));
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (prints (bankOf (pane)), expectedAfter ({ { 1, -1 }, { 3, -1 }, { 4, -1 } }, before));
    expectFileMatchesPane (kind, pane);

    // The extension goes with the patch: a later patch there carries none.
    if (isMorda (kind) && ! isMulti (kind))
    {
        PatchExtension left;
        // Zero from getPatchExtension is read here as no extension stored for slot 3.
        EXPECT_EQ (dynamic_cast<TarqaDat&> (bankOf (pane)).getPatchExtension (3, &left), 0u);
    }
}

TEST_P (DeleteAndProperties, PropertyEditsAreWrittenToTheFile)
{
    const auto pane = openFilled ("bank", 6);
    // Category tables differ by line and by single or multi form, so entry 3 is taken from the
    // table matching the kind.
    const auto& categories = isMorda (kind) ? g_mordaCategories : (isMulti (kind) ? g_tarqaMultiCategories : g_tarqaSingleCategories);
    const auto category = categories[3].toStdString();

    manager->renamePatch (pane, 1, "Renamed");
    manager->changeDesigner (pane, 2, "Someone");
    manager->changeCategory (pane, 3, category);
    manager->changeColour (pane, { 4, 5 }, 7);
    // Slot 40 is empty in a 6-slot bank; the rename posts no status and leaves the slot nameless.
    manager->renamePatch (pane, 40, "Nothing here");
    EXPECT_TRUE (status.take().empty());

    // Reads the file back, so the checks show what was written to disk rather than what the pane
    // holds.
    auto reader = loadBank (file);
    EXPECT_EQ (reader->getPatchName (1), "Renamed");
    // Only Morda kinds keep the designer; Tarqa kinds read back an empty one.
    EXPECT_EQ (reader->getPatchDesigner (2), isMorda (kind) ? "Someone" : "");
    EXPECT_EQ (reader->getPatchColour (4), 7);
    EXPECT_EQ (reader->getPatchColour (5), 7);
    EXPECT_EQ (reader->getPatchName (40), "");
    EXPECT_EQ (reader->getPatchCategory (3), category);
    expectFileMatchesPane (kind, pane);
}

TEST_P (DeleteAndProperties, MultiRenameTakesThePartsAlong)
{
    const auto pane = openFilled ("bank", 4);
    // Three names set the multi name and its upper and lower part names.
    manager->renameMultiWithParts (pane, 2, { "Multi", "Upper", "Lower" });
    // With only two names nothing changes: slot 3 keeps "M3".
    manager->renameMultiWithParts (pane, 3, { "Two", "Names" });

    auto reader = loadBank (file);

    // Single kinds ignore the multi rename, so slot 2 keeps its name, and the test ends there.
    if (! isMulti (kind))
    {
        EXPECT_EQ (reader->getPatchName (2), "P2");
        return;
    }

    auto& multi = dynamic_cast<MultiTarqaDat&> (*reader);
    EXPECT_EQ (multi.getPatchName (2), "Multi");
    EXPECT_EQ (multi.upperPart.getPatchName (2), "Upper");
    EXPECT_EQ (multi.lowerPart.getPatchName (2), "Lower");
    EXPECT_EQ (multi.getPatchName (3), "M3");
    expectFileMatchesPane (kind, pane);
}

INSTANTIATE_TEST_SUITE_P (AllKinds, DeleteAndProperties, ::testing::ValuesIn (allKinds), nameOf);

//==============================================================================
class FailedSave : public FileEdit {};

TEST_P (FailedSave, IsReportedAndSortDoesNotClaimSuccess)
{
    // The folder of the file turns into a file, so nothing can be written there (even as root).
    const auto subFolder = folder.getChildFile ("sub");
    // The bank file is made, moved into the subfolder and opened while the folder still exists, so
    // the pane starts writable.
    subFolder.createDirectory();
    std::map<int, int> content { { 0, 0 }, { 1, 1 }, { 2, 2 } };
    const auto moved = makeBankFile (kind, "bank", content);
    const auto path = subFolder.getChildFile (moved.getFileName());
    ASSERT_TRUE (moved.moveFileTo (path));
    const auto pane = open (kind, path);
    ASSERT_FALSE (manager->isPaneReadOnly (pane));
    // After opening, the folder is swapped for a plain file of the same name, so no later write to
    // the path can succeed.
    ASSERT_TRUE (subFolder.deleteRecursively());
    ASSERT_TRUE (subFolder.replaceWithText ("in the way"));
    // Discards the status posted while opening, so the next check sees only the paste.
    status.take();

    // Slot 0 is copied while the pane still holds the file's contents.
    manager->copyToClipboard (pane, slots ({ { 0, 0 } }));
    const auto failed = BankEditTexts::saveFailed (path.getFullPathName());

    manager->pasteFromClipboard (pane, 10, 1);
    // The paste reports the failed save with the file's full path.
    EXPECT_EQ (status.take(), said (failed));

    // The pane shows what is on disk: no file. A missing Tarqatrone file is a
    // new bank that the next edit tries to write again; a missing Mordatrone
    // file cannot be read, so the pane refuses further edits.
    EXPECT_EQ (prints (*manager->getPaneBank (pane)), prints (*std::make_unique<TarqaDat>()));
    // Only Morda panes become read-only after the failed save.
    EXPECT_EQ (manager->isPaneReadOnly (pane), isMorda (kind));
    const auto later = isMorda (kind) ? BankEditTexts::unreadable (path.getFullPathName()) : failed;

    // Every later edit reports the same text: the save failure again for Tarqa kinds, unreadable
    // for Morda kinds. Sort does not report sortSucceeded.
    manager->deletePatches (pane, slots ({ { 1, 1 } }));
    EXPECT_EQ (status.take(), said (later));
    manager->renamePatch (pane, 0, "Renamed");
    EXPECT_EQ (status.take(), said (later));
    manager->swapPatches (pane, 5, slots ({ { 0, 0 } }));
    EXPECT_EQ (status.take(), said (later));
    manager->sortPatches (pane, { 2, 1, 0 });
    EXPECT_EQ (status.take(), said (later));
}

INSTANTIATE_TEST_SUITE_P (AllKinds, FailedSave, ::testing::ValuesIn (allKinds), nameOf);
