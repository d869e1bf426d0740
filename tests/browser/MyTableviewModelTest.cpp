/*
 * Unit tests for the table model behind a browser pane: how patch names split into tile lines, how
 * list rows compare per column, and how the model turns renames, copies, pastes, deletes, drops
 * and reorders into edits for its own pane. The fixture's model follows pane 1, with a recorder
 * for the edit strings it sends and one for status texts. Each step takes the recorded edits and
 * texts, so the next check starts from nothing. The last test destroys a model while a pane notice
 * for it is still queued.
 */
#include "BrowserTestSupport.h"
#include "browser/ListRow.h"
#include "browser/MyTableviewModel.h"
#include "support/MessagePump.h"
#include "support/SlotRange.h"

#include <gtest/gtest.h>

using namespace managertest;
using namespace browsertest;

namespace
{
struct ModelFixture : ::testing::Test
{
    // Sets the model to pane 1; every edit string expected below is prefixed with that pane.
    ModelFixture()
    {
        model.addListener (&edits);
        model.pane = 1;
    }

    /** The model as it shows favourites with these names. */
    void showFavourites (int count)
    {
        // Turns on favourites mode and then feeds the list the way a favourites notice would, with
        // names F0, F1, ... each paired with its index.
        model.favouritesMode = true;
        std::vector<FavEntry> list;

        for (int i = 0; i < count; ++i)
            list.push_back ({ "F" + juce::String (i), i });

        model.favouritesChanged (list);
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> all;

        for (int i = 0; i < (int) model.entries.size(); ++i)
            all.push_back (model.getEntryName (i));

        return all;
    }

    MyTableviewModel model { nullptr, nullptr };
    RecordingEdits edits;
    StatusRecorder status;
};
}

//==============================================================================
TEST (TileNames, SplitIntoTwoLinesOfEight)
{
    // Each expected line is exactly eight characters, padded with spaces; the second line is cut
    // at eight even when more of the name is left.
    struct Case { const char* name; const char* line1; const char* line2; };
    const Case cases[] = {
        { "ABCDEFGHIJ",        "ABCDEFGH", "IJ      " },   // no space: cut after 8
        { "ABCDEFG HIJKLMNOP", "ABCDEFG ", "HIJKLMNO" },   // space at 7
        { "ABCDEFGH IJK",      "ABCDEFGH", "IJK     " },   // space at 8
        { "ABCDEF GHIJKLMN",   "ABCDEF  ", "GHIJKLMN" },   // space at 6, 15 characters
        { "AB CDEFGHIJ",       "AB      ", "CDEFGHIJ" },   // breaks after the space
        { "AB CDEFGHIJKL",     "AB CDEFG", "HIJKL   " },   // break too far back: plain cut
        { "ABCDEFGHIJKLMNOPQRS", "ABCDEFGH", "IJKLMNOP" }, // longer than 16
    };

    for (auto& c : cases)
    {
        juce::String line1, line2;
        MyTableviewModel::splitTileName (c.name, line1, line2);
        EXPECT_EQ (line1, c.line1) << c.name;
        EXPECT_EQ (line2, c.line2) << c.name;
    }
}

TEST (TileNames, NonAsciiNameIsCutBetweenCharacters)
{
    // One byte, then two-byte characters: byte 16 lies inside the ninth character.
    const auto name = "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10);
    juce::String line1, line2;
    MyTableviewModel::splitTileName (name, line1, line2);

    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (line1.toRawUTF8(), 1000));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (line2.toRawUTF8(), 1000));
    // Trailing padding is trimmed before counting, so only the characters actually kept are
    // counted, eight across both lines.
    EXPECT_EQ ((line1.trimEnd() + line2.trimEnd()).length(), 8);
}

//==============================================================================
TEST (ListSorting, ComparisonsFollowTheColumnRules)
{
    // Builds a row with just the fields the column rules read; number is the slot, which orders
    // the "#" column and breaks ties.
    auto row = [] (int number, const char* name, const char* designer, const char* category, int colour)
    {
        ListRow r;
        r.number = number;
        r.name = name;
        r.designer = designer;
        r.category = category;
        r.colour = (uint16_t) colour;
        return r;
    };

    const auto a = row (3, "bass", "", "Pad", 4);
    const auto b = row (5, "Bass", "Zed", "lead", 2);
    const auto empty = row (1, "", "", "", 0);

    // before is the expected result of listRowSortsBefore (column, forwards, x, y), that is,
    // whether x goes above y in that direction; the unknown column case expects false.
    struct Case { const char* column; bool forwards; const ListRow* x; const ListRow* y; bool before; };
    const Case cases[] = {
        { "#", true, &empty, &a, true },             // "#" ignores empty names
        { "#", false, &empty, &a, false },
        { "Patch Name", true, &a, &b, true },        // equal ignoring case: slot order
        { "Patch Name", false, &b, &a, true },       // ... reversed backwards
        { "Patch Name", true, &a, &empty, true },    // empty slots last both ways
        { "Patch Name", false, &a, &empty, true },
        { "Patch Name", false, &empty, &a, false },
        { "Category", true, &b, &a, true },          // "LEAD" before "PAD"
        { "Category", false, &a, &b, true },
        { "Designer", true, &a, &b, true },          // empty designer first forwards
        { "Designer", false, &a, &b, false },        // ... last backwards
        { "Color", true, &b, &a, true },
        { "Color", false, &a, &b, true },
        { "Other", true, &a, &b, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (listRowSortsBefore (c.column, c.forwards, *c.x, *c.y), c.before)
            << c.column << (c.forwards ? " forwards " : " backwards ") << c.x->number << " vs " << c.y->number;

}

//==============================================================================
TEST_F (ModelFixture, FollowsOnlyItsOwnPaneAndKnowsMultiBanks)
{
    // LineScope (false) keeps the non-Morda line for this test. Each bank gets one patch: slot 2
    // of the single bank is named from 7, slot 4 of the multi bank from 9.
    const LineScope line (false);
    TarqaDat single;
    put (single, 2, 7);
    MultiTarqaDat multi;
    put (multi, 4, 9);

    // Pane 0 is not the model's pane, so its notice leaves the entries empty.
    model.paneChanged (0, &single);
    EXPECT_TRUE (model.entries.empty());

    // A single bank fills all 128 rows, names them from put's number, and leaves both part name
    // lists empty.
    model.paneChanged (1, &single);
    EXPECT_EQ (model.entries.size(), 128u);
    EXPECT_EQ (model.getEntryName (2), "P7");
    EXPECT_FALSE (model.multi);
    EXPECT_TRUE (model.upperNames.empty());
    EXPECT_TRUE (model.lowerNames.empty());

    // A multi bank sets multi and gives each slot a name plus upper and lower part names; for slot
    // 4 the lower one reads L1009 where the upper reads U9.
    model.paneChanged (1, &multi);
    EXPECT_TRUE (model.multi);
    EXPECT_EQ (model.getEntryName (4), "M9");
    EXPECT_EQ (model.getEntryPartName (4, true), "U9");
    EXPECT_EQ (model.getEntryPartName (4, false), "L1009");

    // With no entries every slot is out of range: the colour falls back to 1 and hasSlot reports
    // false.
    model.entries.clear();
    EXPECT_EQ (model.getEntryColour (5), 1);
    EXPECT_FALSE (model.hasSlot (5));
}

TEST_F (ModelFixture, RenameAsksOnlyForPatchesThatCanChange)
{
    const LineScope line (false);
    // While renames lives, each rename window is answered from its answer field, and the window's
    // title, length limit, names and open count are recorded.
    ScriptedRenames renames;
    TarqaDat single;
    put (single, 2, 7);
    model.paneChanged (1, &single);

    model.renameSlot (3);                                  // empty slot: no window
    EXPECT_EQ (renames.opened, 0);

    renames.answer = { "New" };
    model.renameSlot (2);
    EXPECT_EQ (renames.lastTitle, "Rename Patch");
    EXPECT_EQ (renames.lastMaxLength, 16);
    EXPECT_EQ (edits.take(), (std::vector<std::string> { "pane 1: rename 2 New" }));

    renames.answer = {};                                   // Cancel
    model.renameSlot (2);
    EXPECT_TRUE (edits.take().empty());

    renames.answer = { "Someone" };
    model.renameAuthor (2);
    EXPECT_EQ (edits.take(), (std::vector<std::string> { "pane 1: designer 2 Someone" }));
    renames.answer = { model.getEntryDesigner (2) };       // unchanged designer: nothing
    model.renameAuthor (2);
    EXPECT_TRUE (edits.take().empty());

    // With editing off, neither rename opens a window; each call only posts readOnlyText, hence
    // the two texts.
    model.editable = false;
    const int before = renames.opened;
    model.renameSlot (2);
    model.renameAuthor (2);
    EXPECT_EQ (renames.opened, before);
    EXPECT_EQ (status.take(), said (MyTableviewModel::readOnlyText, MyTableviewModel::readOnlyText));
}

TEST_F (ModelFixture, MultiRenameCarriesThePartNames)
{
    const LineScope line (false);
    ScriptedRenames renames;
    MultiTarqaDat multi;
    put (multi, 0, 3);
    model.paneChanged (1, &multi);

    // A multi patch takes three answers: the whole name and the upper and lower part names. The
    // window is first filled with the slot's current three names.
    renames.answer = { "Multi", "Multi-U", "Multi-L" };
    model.renameSlot (0);

    EXPECT_TRUE (renames.lastMulti);
    EXPECT_EQ (renames.lastNames, (std::vector<juce::String> { "M3", "U3", "L1003" }));
    EXPECT_EQ (edits.take(), (std::vector<std::string> { "pane 1: rename multi 0 Multi Multi-U Multi-L" }));
}

TEST_F (ModelFixture, ReadOnlyBankCopiesButRefusesPasteDropAndSort)
{
    model.editable = false;
    juce::Component source;

    // Copying only reads the bank, so it still goes through. Paste, drop and applyOrder each post
    // readOnlyText and make no edit, and applyOrder reports false.
    model.copySlots (slotRange (0, 2));
    model.pasteAt (4, 2);
    model.dropPatches (4, 0, 0, slotRange (0, 2), &source);
    EXPECT_FALSE (model.applyOrder ({ 1, 0 }));

    EXPECT_EQ (edits.take(), (std::vector<std::string> { "pane 1: clipboard [0-1]" }));
    EXPECT_EQ (status.take(), said (MyTableviewModel::readOnlyText, MyTableviewModel::readOnlyText, MyTableviewModel::readOnlyText));

    model.editable = true;
    // An empty selection makes no delete edit. slotRange (3, 4) covers slot 3 alone, as the [3] in
    // the edit text shows.
    model.deleteSlots ({});
    model.deleteSlots (slotRange (3, 4));
    model.pasteAt (4, 2);
    EXPECT_TRUE (model.applyOrder ({ 1, 0 }));
    EXPECT_EQ (edits.take(), (std::vector<std::string> { "pane 1: delete [3]", "pane 1: paste at 4 count 2", "pane 1: sort 1 0" }));
}

TEST_F (ModelFixture, DropsInsertSwapOrCopyBySource)
{
    juce::Component source;
    // Arguments are target slot, zone, a source value, the dragged slots and the source component.
    // Zones 1 and 2 insert before or after the target whatever the source value.
    model.dropPatches (10, 1, 0, slotRange (2, 4), &source);
    model.dropPatches (10, 2, 0, slotRange (2, 4), &source);
    model.dropPatches (10, 0, 0, slotRange (2, 4), &source);
    model.dropPatches (10, 0, 1, slotRange (2, 4), &source);    // source of no known view: pane -1
    // With zone 0, source value 0 swaps within the pane and 1 copies from the source component's
    // pane, -1 here. Source value 7 makes no edit, so five drops give four edits.
    model.dropPatches (10, 0, 7, slotRange (2, 4), &source);

    EXPECT_EQ (edits.take(), (std::vector<std::string> {
        "pane 1: insert [2-3] at 10 zone 1",
        "pane 1: insert [2-3] at 10 zone 2",
        "pane 1: swap [2-3] with 10",
        "pane 1: copy [2-3] from pane -1 to 10" }));
}

//==============================================================================
TEST_F (ModelFixture, FavouritesReorderAsATableOfCases)
{
    // order is what reorderEntries should return: position i of the new list holds old row
    // order[i], and an empty order means the move was refused. text is the status expected, or
    // none.
    struct Case
    {
        const char* what;
        int count, target, zone;
        juce::SparseSet<int> selection;
        std::vector<int> order;
        const char* text;
    };

    // Example: in eight rows, row 5 dropped in zone 2 of row 0 lands just after it, giving 0, 5,
    // 1, 2, 3, 4, 6, 7. A swap exchanges the block with as many rows from the target, so rows 1-2
    // and 6-7 trade places in the seventh case.
    const Case cases[] = {
        { "insert after row 0", 8, 0, 2, slotRange (5, 6), { 0, 5, 1, 2, 3, 4, 6, 7 }, nullptr },
        { "insert before, after the selection", 6, 5, 1, slotRange (1, 3), { 0, 3, 4, 1, 2, 5 }, nullptr },
        { "insert after the last row", 4, 3, 2, slotRange (0, 1), { 1, 2, 3, 0 }, nullptr },
        { "swap of 3 past the end", 128, 126, 0, slotRange (0, 3), {}, "Swap failed. Slot range exceeded!" },
        { "single swap to the last row", 128, 127, 0, slotRange (3, 4), {}, nullptr },
        { "swap target inside the span", 10, 3, 0, slotRange (2, 6), {}, "Swap failed. Position not allowed!" },
        { "swap of a block to a free spot", 10, 6, 0, slotRange (1, 3), { 0, 6, 7, 3, 4, 5, 1, 2, 8, 9 }, nullptr },
        // Five favourites, the last two dropped on the middle of the last:
        // the list's own length limits the swap, nothing is put past its end.
        { "swap at the end of a short list", 5, 4, 0, slotRange (3, 5), {}, "Swap failed. Slot range exceeded!" },
        { "swap of 2 needing one row too many", 5, 4, 0, slotRange (0, 2), {}, "Swap failed. Slot range exceeded!" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        showFavourites (c.count);
        const auto before = names();
        const auto order = model.reorderEntries (c.target, c.zone, c.selection);

        // That case's order has 128 entries, so only the two exchanged slots are checked here; the
        // name check below covers the rest.
        if (std::string (c.what) == "single swap to the last row")
        {
            ASSERT_EQ (order.size(), 128u);
            EXPECT_EQ (order[127], 3);
            EXPECT_EQ (order[3], 127);
        }
        else
        {
            EXPECT_EQ (order, c.order);
        }

        EXPECT_EQ (status.take(), c.text != nullptr ? said (c.text) : Texts {});

        const auto after = names();

        // Whatever order came back, the names must have moved exactly as it says.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ (after[i], before[(size_t) order[i]]);

        // A refused reorder leaves every name where it was.
        if (order.empty())
        {
            EXPECT_EQ (after, before);
        }
    }

    EXPECT_TRUE (edits.take().empty());   // the favourites list is reordered by the pane, not the bank manager
}

TEST_F (ModelFixture, FavouritesApplyOrderMovesNames)
{
    showFavourites (3);
    // applyOrder uses the same form of order, so { 2, 0, 1 } puts old row 2 first. In favourites
    // mode it moves the names without sending any bank edit.
    EXPECT_TRUE (model.applyOrder ({ 2, 0, 1 }));
    EXPECT_EQ (names(), (std::vector<juce::String> { "F2", "F0", "F1" }));
    EXPECT_TRUE (edits.take().empty());
}

//==============================================================================
TEST (ModelLifetime, NoticesAfterTheModelIsGoneReachNothing)
{
    // Builds a model over the manager singleton and a favourites file, then destroys the model
    // while a notice for it is still queued; another listener shows the notice itself was still
    // sent.
    const LineScope line (false);
    auto* manager = BankDatManager::getInstance();
    FavFile favourites;
    RecordingPaneListener other;
    manager->addListener (&other);

    auto model = std::make_unique<MyTableviewModel> (nullptr, nullptr);
    model->follow (manager, &favourites);
    model->favouritesMode = true;
    favourites.callListeners ({ { "A", 1 } });
    EXPECT_EQ (model->getEntryName (0), "A");

    const auto file = juce::File::createTempFile (".tarqa");
    TarqaDat bank;
    put (bank, 0, 1);
    ASSERT_TRUE (bank.saveToFile (file.getFullPathName()));
    const int pane = manager->openSingleFile (file.getFullPathName());
    model->pane = pane;

    manager->notifyPaneReloaded (pane);   // queued for a model that goes before it arrives
    model.reset();
    // This favourites notice goes out with no model listening, and pumping then delivers the
    // queued pane notice to the other listener alone.
    favourites.callListeners ({ { "B", 2 } });
    pumpMessages();

    EXPECT_EQ (other.notices.size(), 1u);
    manager->removeListener (&other);
    // The singleton is deleted and the queue pumped again before the file is removed, so the next
    // test starts from a new manager.
    BankDatManager::deleteInstance();
    pumpMessages();
    file.deleteFile();
}
