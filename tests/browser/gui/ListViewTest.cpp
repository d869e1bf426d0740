/*
 * Tests a browser pane's list view over real bank files, once for each bank kind: columns per
 * line, selection with plain, ctrl and shift clicks, search and sort, drags and drops within and
 * between views, read-only refusals, category and colour cells, and pictures of the result.
 * makeList builds a view the way a pane does, with a model following the manager, and sends a
 * reload notice so the rows fill in. A recording listener catches the signals the view sends to
 * its pane. Most tests edit through the view and then read the bank file back to compare slot
 * prints. A separate suite runs the favourites cases on one kind only.
 */
#include "../BrowserTestSupport.h"
#include "banks/model/ConstantTables.h"
#include "browser/MyTableListComponent.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace managertest;
using namespace browsertest;
using MyListItem = MyTableListComponent::MyListItem;

namespace
{
// Modifier sets for ctrl and shift clicks passed to selectRow.
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

// Records what a list view tells its pane: whether to show the apply-order and reset controls, and
// each favourites order it reports.
struct RecordingPane : MyTableListComponent::Listener
{
    void setApplyOrderVisible (bool visible) override       { applyOrderVisible = visible; }
    void setResetVisible (bool visible) override            { resetVisible = visible; }
    void favouritesReordered (std::vector<int> order) override { reordered.push_back (order); }

    bool applyOrderVisible = false, resetVisible = false;
    std::vector<std::vector<int>> reordered;
};

class ListViewTest : public ManagerFixture,
                     public ::testing::WithParamInterface<Kind>
{
protected:
    void TearDown() override
    {
        // The views go before the manager fixture tears down, since their models follow the
        // manager.
        lists.clear();
        ManagerFixture::TearDown();
    }

    /** A list view of the pane, as a browser pane sets it up. */
    MyTableListComponent& makeList (int pane, bool editable = true, FavFile* favourites = nullptr)
    {
        lists.push_back (std::make_unique<MyTableListComponent>());
        auto& list = *lists.back();
        // The model gets the list as its view and follows the shared manager and, when one is
        // given, the favourites file.
        list.model = std::make_unique<MyTableviewModel> (nullptr, &list);
        list.model->follow (manager, favourites);
        list.model->pane = pane;
        // Pane -1 gives a view with no bank, as the favourites tests use; only a real pane of a
        // multi kind shows multi rows.
        list.multi = pane >= 0 && isMulti (kind());
        list.addListener (&paneListener);
        list.setBounds (0, 0, 672, 597);
        list.setEditable (editable);

        // The reload notice is what fills the rows, and flushMessages delivers it before the view
        // is returned.
        if (pane >= 0)
            manager->notifyPaneReloaded (pane);

        flushMessages();
        return list;
    }

    Kind kind() const { return GetParam(); }

    /** A bank file with readable names, designers, categories and colours, for pictures. */
    juce::File makeShowcaseFile (int count)
    {
        return dressForPictures (makeFullBankFile (kind(), "showcase", count), kind(), count);
    }

    MyListItem& item (MyTableListComponent& list, int row)
    {
        // Column 2 holds the name cell, which is also the drag and drop target for its row.
        auto* cell = dynamic_cast<MyListItem*> (list.getTable().getCellComponent (2, row));
        EXPECT_NE (cell, nullptr) << "no name cell in row " << row;
        return *cell;
    }

    /** A drop of what list from shows selected onto a row of list to. */
    void drop (MyTableListComponent& from, int fromRow, MyTableListComponent& to, int toRow, int zone)
    {
        auto& target = item (to, toRow);
        // Zone 1 drops near the top edge, zone 2 near the bottom edge, anything else in the
        // middle; for a row 20 pixels high that is y = 2, 18 or 10.
        const int y = zone == 1 ? 2 : zone == 2 ? target.getHeight() - 2 : target.getHeight() / 2;
        const juce::DragAndDropTarget::SourceDetails details ({}, &item (from, fromRow), { 10, y });
        // Enter, move and drop are sent in the order a real drag sends them; the messages are then
        // pumped so the bank edits land.
        target.itemDragEnter (details);
        target.itemDragMove (details);
        target.itemDropped (details);
        flushMessages();
    }

    juce::MouseEvent dragEvent (juce::Component& component)
    {
        const juce::Point<float> at (10.0f, 40.0f);
        // A left-button event 35 pixels below its press point and flagged as dragged, so mouseDrag
        // treats it as a real drag start.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time::getCurrentTime(), { 10.0f, 5.0f },
                                 juce::Time::getCurrentTime(), 1, true);
    }

    FavFile favourites;   // outlives the views that follow it
    std::vector<std::unique_ptr<MyTableListComponent>> lists;
    RecordingPane paneListener;
};

// The positions held in the view's selection.
std::vector<int> selectedPositions (const MyTableListComponent& list)
{
    std::vector<int> all;

    for (int i = 0; i < list.selection.size(); ++i)
        all.push_back (list.selection[i]);

    return all;
}

// The positions whose shown rows carry the selected flag; tests compare this with the selection so
// drawing and selection are checked to agree.
std::vector<int> flaggedPositions (const MyTableListComponent& list)
{
    std::vector<int> all;

    for (auto& row : list.shownRows())
        if (row.selected)
            all.push_back (row.position);

    return all;
}
}

//==============================================================================
TEST_P (ListViewTest, ShowsTheBankWithTheLinesColumns)
{
    // Each test selects the line of its kind before it makes any file or view.
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 5);
    auto& list = makeList (open (kind(), file));
    auto& header = list.getTable().getHeader();

    // Five patches named by slot still give 128 rows; slots 5 and up are empty rows.
    EXPECT_EQ (list.getNumRows(), 128);
    EXPECT_EQ (list.rows[3].name, isMulti (kind()) ? "M3" : "P3");
    EXPECT_TRUE (list.rows[5].name.isEmpty());
    EXPECT_TRUE (header.isColumnVisible (1) && header.isColumnVisible (2) && header.isColumnVisible (4) && header.isColumnVisible (5));
    EXPECT_EQ (header.isColumnVisible (3), isMorda (kind()));   // Designer only on the Mordatrone line

    // In favourites mode, columns 3, 4 and 5 (designer, category and colour) are hidden on both
    // lines.
    list.setFavouritesMode (true);
    EXPECT_FALSE (header.isColumnVisible (3) || header.isColumnVisible (4) || header.isColumnVisible (5));
}

TEST_P (ListViewTest, SelectionRules)
{
    const LineScope line (isMorda (kind()));
    auto& list = makeList (open (kind(), makeFullBankFile (kind(), "bank", 20)));

    // Each step calls selectRow (row, mods, keep) and lists the positions selected after it; keep
    // is the flag a release after a drag passes.
    struct Step { int row; juce::ModifierKeys mods; bool keep; std::vector<int> selected; };
    const Step steps[] = {
        { 4, shift, false, {} },                      // shift before any plain click: nothing
        { 3, {}, false, { 3 } },
        { 5, ctrl, false, { 3, 5 } },
        { 3, ctrl, false, { 5 } },                    // ctrl on a selected row unselects it
        { 8, shift, false, { 3, 4, 5, 6, 7, 8 } },    // from the last ctrl-clicked row
        { 2, shift, false, { 2, 3 } },
        { 3, {}, true, { 2, 3 } },                    // release after a drag inside the selection keeps it
        { -1, {}, true, { 2, 3 } },                   // a release that never became a drag: nothing
        { 9, {}, false, { 9 } },
    };

    for (auto& step : steps)
    {
        list.selectRow (step.row, step.mods, step.keep);
        EXPECT_EQ (selectedPositions (list), step.selected) << "row " << step.row;
        // The row flags must match the selection after every step.
        EXPECT_EQ (flaggedPositions (list), step.selected) << "row " << step.row;
    }

    // moveSelection (1) moves the single selected row from 9 to 8 and reports true; with all 128
    // rows selected, moveSelection (2) reports false.
    EXPECT_TRUE (list.moveSelection (1));
    EXPECT_EQ (selectedPositions (list), std::vector<int> { 8 });
    list.selectAll();
    EXPECT_EQ (list.getSelectedCount(), 128);
    EXPECT_FALSE (list.moveSelection (2));

    list.clearSelection();
    EXPECT_TRUE (flaggedPositions (list).empty());
}

TEST_P (ListViewTest, SelectAllAndDeleteInASearchResultClearsOnlyTheFoundSlots)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank");
    auto& list = makeList (open (kind(), file));
    // Prints of all 128 slots before the delete, to check that only found slots change.
    const auto before = printsOfFile (file, isMulti (kind()));

    list.search (1, isMulti (kind()) ? "m12" : "p12", 0);   // 12 and 120-127
    ASSERT_EQ (list.getNumRows(), 9);
    EXPECT_TRUE (paneListener.resetVisible);

    // selectAll inside a search result selects just the nine shown rows, and getSelectedSlots
    // turns them into slots 12 and 120-127.
    list.selectAll();
    EXPECT_EQ (flaggedPositions (list).size(), 9u);         // the selection shows in the result
    list.model->deleteSlots (list.getSelectedSlots());
    flushMessages();

    const auto after = printsOfFile (file, isMulti (kind()));

    for (int slot = 0; slot < 128; ++slot)
    {
        const bool found = slot == 12 || slot >= 120;
        EXPECT_EQ (after[(size_t) slot], found ? juce::String() : before[(size_t) slot]) << "slot " << slot;
    }

    // Clearing the search brings back all 128 rows and hides the reset control.
    list.clearSearch();
    EXPECT_EQ (list.getNumRows(), 128);
    EXPECT_FALSE (paneListener.resetVisible);
}

TEST_P (ListViewTest, SortedSearchResultEditsTheRowsTheUserSees)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank");
    auto& list = makeList (open (kind(), file));
    const auto before = printsOfFile (file, isMulti (kind()));

    list.search (1, isMulti (kind()) ? "M12" : "P12", 0);
    list.sortOrderChanged (2, false);                        // by name, backwards: 127, 126, ... 120, 12
    EXPECT_FALSE (list.orderChanged);                        // a sorted search result is not an order to apply
    EXPECT_EQ (list.shownRows()[0].number, 127);

    // Shown rows 1 and 2 are slots 126 and 125, so the shift click selects slots 125-126 even
    // though they appear in reverse.
    list.selectRow (1, {}, false);
    list.selectRow (2, shift, false);
    EXPECT_EQ (text (list.getSelectedSlots()), "[125-126]");

    list.colourSelected (7);
    list.model->deleteSlots (list.getSelectedSlots());
    flushMessages();

    const auto after = printsOfFile (file, isMulti (kind()));

    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ (after[(size_t) slot], slot == 125 || slot == 126 ? juce::String() : before[(size_t) slot]) << "slot " << slot;

    // The colour went to the two patches before they were deleted: check it on a fresh pair.
    list.selectRow (3, {}, false);
    // The slot behind shown row 3 gets colour 9 in the file; slot 12, which is not selected, must
    // not.
    list.colourSelected (9);
    flushMessages();
    const auto bank = loadBankFile (file, kind());
    EXPECT_EQ (bank->getPatchColour (list.shownRows()[3].number), 9);
    EXPECT_NE (bank->getPatchColour (12), 9);
}

TEST_P (ListViewTest, EachColumnSortAppliedWritesThatOrderIntoTheFile)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 30);
    auto& list = makeList (open (kind(), file));

    for (int column = 1; column <= 5; ++column)
    {
        SCOPED_TRACE ("column " + std::to_string (column));
        const auto before = printsOfFile (file, isMulti (kind()));

        // Sorts backwards by this column. The test waits for orderChanged, because the sort
        // arrives through the message loop.
        list.getTable().getHeader().setSortColumnId (column, false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return list.orderChanged; }));
        EXPECT_TRUE (paneListener.applyOrderVisible);

        const auto name = list.getTable().getHeader().getColumnName (column);
        std::vector<int> order;

        // Records which slot each row came from and checks that no row sorts before the one above
        // it.
        for (size_t i = 0; i < list.rows.size(); ++i)
        {
            order.push_back (list.rows[i].number);

            if (i > 0)
            {
                EXPECT_FALSE (listRowSortsBefore (name, false, list.rows[i], list.rows[i - 1]));
            }
        }

        // Applying writes the shown order into the file and clears orderChanged, again through
        // messages.
        list.startApplyOrder();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! list.orderChanged; }));
        EXPECT_FALSE (paneListener.applyOrderVisible);

        const auto after = printsOfFile (file, isMulti (kind()));

        // Slot s of the file now holds what slot order[s] held before, and the rows are renumbered
        // 0 to 127.
        for (size_t slot = 0; slot < 128; ++slot)
            EXPECT_EQ (after[slot], before[(size_t) order[slot]]) << "slot " << slot;

        for (size_t i = 0; i < list.rows.size(); ++i)
            EXPECT_EQ (list.rows[i].number, (int) i);
    }
}

TEST_P (ListViewTest, DropsInsideAViewSwapOrInsert)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& list = makeList (open (kind(), file));
    const auto before = printsOfFile (file, isMulti (kind()));

    list.selectRow (2, {}, false);
    drop (list, 2, list, 5, 0);                              // middle: swap
    auto after = printsOfFile (file, isMulti (kind()));
    EXPECT_EQ (after[5], before[2]);
    EXPECT_EQ (after[2], before[5]);
    EXPECT_TRUE (list.selection.isEmpty());                  // cleared after the drop

    list.selectRow (0, {}, false);
    drop (list, 0, list, 3, 1);                              // upper quarter: before row 3
    const auto inserted = printsOfFile (file, isMulti (kind()));
    // Dropping row 0 before row 3 moves it to position 2: rows 1 and 2 shift up to 0 and 1, so the
    // old row 1 ends at 0.
    EXPECT_EQ (inserted[2], after[0]);
    EXPECT_EQ (inserted[0], after[1]);
}

TEST_P (ListViewTest, DragOfAnUnselectedRowToTheOtherPaneCopiesThatRowAlone)
{
    const LineScope line (isMorda (kind()));
    const auto leftFile = makeFullBankFile (kind(), "left", 10);
    const auto rightFile = makeBankFile (kind(), "right", { { 0, 50 } });
    auto& left = makeList (open (kind(), leftFile));
    auto& right = makeList (open (kind(), rightFile));
    const auto leftPrints = printsOfFile (leftFile, isMulti (kind()));

    left.selectRow (1, {}, false);
    auto& pressed = item (left, 4);
    // Dragging row 4 while row 1 is selected replaces the selection with row 4 alone, so only that
    // patch travels.
    pressed.mouseDrag (dragEvent (pressed));
    EXPECT_EQ (text (left.getSelectedSlots()), "[4]");
    // The drag is left to finish through the message loop before the drop is sent by hand.
    pumpMessagesUntil ([&] { return ! left.isDragAndDropActive(); });

    drop (left, 4, right, 6, 0);

    const auto after = printsOfFile (rightFile, isMulti (kind()));
    // Row 6 of the other bank gets slot 4's patch, and its neighbours stay empty.
    EXPECT_EQ (after[6], leftPrints[4]);
    EXPECT_TRUE (after[5].isEmpty());
    EXPECT_TRUE (after[7].isEmpty());
}

TEST_P (ListViewTest, SortedOrSearchedListRefusesDragsAndDrops)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& list = makeList (open (kind(), file));
    // The file's raw bytes, to show that no refusal wrote anything.
    const auto before = managertest::bytesOf (file);

    // With a sort left unapplied, the drag reports orderPendingText and the drop reports
    // insertOrderText twice.
    list.sortOrderChanged (2, true);
    auto& row = item (list, 1);
    row.mouseDrag (dragEvent (row));
    list.selectRow (1, {}, false);
    drop (list, 1, list, 4, 0);
    EXPECT_EQ (status.take(), said (MyListItem::orderPendingText, MyListItem::insertOrderText, MyListItem::insertOrderText));

    // Back in slot order but with a search on, a drag reports searchReorderText.
    list.sortOrderChanged (1, true);
    list.search (1, "1", 0);
    auto& found = item (list, 0);
    found.mouseDrag (dragEvent (found));
    EXPECT_EQ (status.take(), said (MyListItem::searchReorderText));
    EXPECT_EQ (managertest::bytesOf (file), before);
}

TEST_P (ListViewTest, ReadOnlyBankRefusesEveryEdit)
{
    const LineScope line (isMorda (kind()));
    ScriptedRenames renames;
    renames.answer = { "X", "X-U", "X-L" };
    const auto file = makeFullBankFile (kind(), "bank", 10);
    // editable false makes the whole view read-only.
    auto& list = makeList (open (kind(), file), false);
    const auto before = managertest::bytesOf (file);

    list.selectRow (2, {}, false);
    drop (list, 2, list, 5, 0);
    list.colourSelected (4);
    list.setRowCategory (2, 1);
    list.model->renameSlot (2);
    list.model->renameAuthor (2);
    list.model->pasteAt (2, 1);
    // Sorting the view is still allowed and leaves orderChanged set; applying the order is
    // refused.
    list.sortOrderChanged (2, false);
    EXPECT_FALSE (list.model->applyOrder ({ 1, 0 }));
    flushMessages();

    // Seven texts, one each from the drop, colour, category, rename, designer rename, paste and
    // applyOrder. No rename window opens and the file stays byte for byte the same.
    EXPECT_EQ (status.take(), Texts (7, MyTableviewModel::readOnlyText));
    EXPECT_EQ (renames.opened, 0);
    EXPECT_TRUE (list.orderChanged);
    EXPECT_EQ (managertest::bytesOf (file), before);

    list.model->copySlots (list.getSelectedSlots());        // copying from it is allowed
    EXPECT_TRUE (status.take().empty());
}

TEST_P (ListViewTest, CategoryCellChangeReachesTheFile)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& list = makeList (open (kind(), file));
    auto* cell = dynamic_cast<MyTableListComponent::CategorySelectComponent*> (list.getTable().getCellComponent (4, 3));
    ASSERT_NE (cell, nullptr);

    const auto& categories = getCategoryList (isMulti (kind()), isMorda (kind()));
    // Id 6 is expected to pick categories[5]; the change goes both to slot 3 in the file and to
    // its row.
    cell->comboBox.setSelectedId (6, juce::sendNotificationSync);
    flushMessages();

    const auto bank = loadBankFile (file, kind());
    EXPECT_EQ (juce::String (bank->getPatchCategory (3)), categories[5]);
    EXPECT_EQ (list.rows[3].category, categories[5].toStdString());

    // A click on the cell opens the category list and selects the row; an empty slot's opens nothing.
    juce::Component window;
    window.setBounds (100, 100, 672, 597);
    window.addAndMakeVisible (list);
    window.addToDesktop (0);
    auto* modal = juce::ModalComponentManager::getInstance();
    // Sends a left-button press to the category cell of the given row.
    auto clickOn = [&] (int row)
    {
        auto* c = dynamic_cast<MyTableListComponent::CategorySelectComponent*> (list.getTable().getCellComponent (4, row));
        c->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,
                                        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, c, juce::Time::getCurrentTime(), { 5.0f, 5.0f },
                                        juce::Time::getCurrentTime(), 1, false));
    };

    clickOn (3);
    // A press on a filled slot's cell opens the category menu as a modal component and selects
    // that row.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return modal->getNumModalComponents() > 0; }));
    EXPECT_EQ (text (list.getSelectedSlots()), "[3]");
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessagesUntil ([&] { return modal->getNumModalComponents() == 0; });

    if (! isMorda (kind()))
        return;   // the Tarqatrone line stores an index, so an empty slot still shows the first category

    // Slot 20 is empty in a ten-patch bank, so its cell must open no menu.
    clickOn (20);
    flushMessages();
    EXPECT_EQ (modal->getNumModalComponents(), 0);
    window.removeChildComponent (&list);
}

TEST_P (ListViewTest, ColourCellOpensTheChooserAndItsColourReachesTheFile)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& list = makeList (open (kind(), file));
    juce::Component window;   // the chooser points at the list on screen
    window.setBounds (100, 100, 672, 597);
    window.addAndMakeVisible (list);
    window.addToDesktop (0);

    list.selectRow (1, {}, false);
    list.selectRow (3, shift, false);
    const auto click = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                         0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, juce::Time::getCurrentTime(), {},
                                         juce::Time::getCurrentTime(), 1, false);
    list.cellClicked (2, 5, click);                           // inside the selection: kept
    // A click on column 5 opens the colour chooser in a call-out.
    ASSERT_NE (list.colourCallOut.getComponent(), nullptr);
    EXPECT_EQ (text (list.getSelectedSlots()), "[1-3]");

    MyColourSelected* chooser = nullptr;

    // The chooser is found among the call-out's children.
    for (auto* child : list.colourCallOut->getChildren())
        if (auto* c = dynamic_cast<MyColourSelected*> (child))
            chooser = c;

    ASSERT_NE (chooser, nullptr);
    // With 30-pixel cells from x = 2, x = 130 falls in column (130 - 2) / 30 = 4 of the first row,
    // hence colour 5.
    chooser->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 130.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, chooser, chooser, juce::Time::getCurrentTime(), { 130.0f, 10.0f },
                                        juce::Time::getCurrentTime(), 1, false));   // colour 5
    // Choosing a colour closes the call-out, and the test waits for that before reading the file.
    pumpMessagesUntil ([&] { return list.colourCallOut.getComponent() == nullptr; });
    flushMessages();

    const auto bank = loadBankFile (file, kind());

    // Slots 1-3, the selection, get colour 5, and slots 0, 4 and 5 do not.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (bank->getPatchColour (slot) == 5, slot >= 1 && slot <= 3) << "slot " << slot;

    window.removeChildComponent (&list);
}

INSTANTIATE_TEST_SUITE_P (Banks, ListViewTest, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

//==============================================================================
class FavouritesListTest : public ListViewTest {};

TEST_P (FavouritesListTest, DropInsideTheFavouritesReordersIt)
{
    // Pane -1 with the favourites file gives a view with no bank; five favourites fill its rows.
    auto& list = makeList (-1, true, &favourites);
    list.setFavouritesMode (true);
    favourites.callListeners ({ { "A", 1 }, { "B", 2 }, { "C", 3 }, { "D", 4 }, { "E", 5 } });
    flushMessages();
    ASSERT_EQ (list.getNumRows(), 5);

    list.selectRow (4, {}, false);
    // Row 4 dropped in the lower zone of row 0 goes right after it, so the pane receives order 0,
    // 4, 1, 2, 3 and E moves to row 1.
    drop (list, 4, list, 0, 2);

    ASSERT_EQ (paneListener.reordered.size(), 1u);
    EXPECT_EQ (paneListener.reordered[0], (std::vector<int> { 0, 4, 1, 2, 3 }));
    EXPECT_EQ (list.rows[1].name, "E");
    EXPECT_EQ (list.rows[2].name, "B");
}

TEST_P (FavouritesListTest, BankRowsAndFavouritesDoNotMix)
{
    const LineScope line (false);
    auto& bankList = makeList (open (Kind::tarqaSingle, makeFullBankFile (Kind::tarqaSingle, "bank", 4)));
    auto& favouritesList = makeList (-1, true, &favourites);
    favouritesList.setFavouritesMode (true);
    favourites.callListeners ({ { "A", 1 }, { "B", 2 } });
    flushMessages();

    bankList.selectRow (0, {}, false);
    // A bank row dropped on the favourites and a favourite dropped on the bank are both refused
    // with favouritesInsertText, and no reorder reaches the pane.
    drop (bankList, 0, favouritesList, 1, 0);
    favouritesList.selectRow (0, {}, false);
    drop (favouritesList, 0, bankList, 1, 0);

    EXPECT_EQ (status.take(), said (MyListItem::favouritesInsertText, MyListItem::favouritesInsertText));
    EXPECT_TRUE (paneListener.reordered.empty());
}

INSTANTIATE_TEST_SUITE_P (Favourites, FavouritesListTest, ::testing::Values (Kind::tarqaSingle),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

//==============================================================================
TEST_P (ListViewTest, Screenshots)
{
    const LineScope line (isMorda (kind()));
    // Forty patches with readable fields, with rows 2-4 selected.
    auto& list = makeList (open (kind(), makeShowcaseFile (40)));
    list.selectRow (2, {}, false);
    list.selectRow (4, shift, false);
    list.getTable().updateContent();

    auto image = list.createComponentSnapshot (list.getLocalBounds());
    // Row 3 is selected; the second sample, 50 pixels lower, is expected to fall outside the
    // selected rows.
    const auto rowArea = list.getTable().getRowPosition (3, true);
    const auto selectedPixel = image.getPixelAt (rowArea.getX() + 4, rowArea.getCentreY());
    const auto plainPixel = image.getPixelAt (rowArea.getX() + 4, rowArea.getCentreY() + 50);
    // The selected row colour differs per line: mostly green on the Morda line, one fixed colour
    // on the other.
    if (isMorda (kind()))
        EXPECT_TRUE (selectedPixel.getGreen() > 0x40 && selectedPixel.getRed() < 0x10) << selectedPixel.toDisplayString (true);
    else
        EXPECT_EQ (selectedPixel, juce::Colour (0xff683c2b)) << selectedPixel.toDisplayString (true);

    EXPECT_NE (selectedPixel, plainPixel);
    // The picture is kept as a test artefact so it can be looked at.
    saveTestArtefact (image, juce::String ("list-") + kindName (kind()));

    // Read-only mode is expected to brighten the plain rows above 0.6 brightness.
    list.setEditable (false);
    image = list.createComponentSnapshot (list.getLocalBounds());
    const auto readOnlyPixel = image.getPixelAt (rowArea.getX() + 4, rowArea.getCentreY() + 50);
    EXPECT_GT (readOnlyPixel.getBrightness(), 0.6f);
    saveTestArtefact (image, juce::String ("list-readonly-") + kindName (kind()));
}
