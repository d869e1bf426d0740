/*
 * Tests MyTableviewBox, the tiles view of a bank's 128 slots, for every bank kind: layout and hit
 * testing, selection by mouse and keys, drops between tiles and from list rows, refusal on
 * read-only banks, and painted colours. The fixture extends ManagerFixture and builds views whose
 * models follow a pane of its manager; lists can also follow the favourites file. drop imitates a
 * drag entering, moving over and dropping onto one tile, at a height that picks the drop zone.
 * Each test sets the line from the kind with a LineScope, and effects on files are compared slot
 * by slot as prints.
 */
#include "../BrowserTestSupport.h"
#include "banks/model/ConstantTables.h"
#include "browser/MyTableListComponent.h"
#include "browser/MyTableviewBox.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace managertest;
using namespace browsertest;
using Tile = MyTableviewBox::MyPatchTableItem;

namespace
{
// Modifier sets passed to mouseAt and selectTile for adding to or extending a selection.
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

// Builds a left-button event on the component, with a mouse-down point of (5, 5) and one click;
// dragged marks that the mouse moved after the press.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                             { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, dragged);
}

// Copies the selection in stored order; expectations such as {1, 16} after ctrl-adding 1 to {16}
// rely on slots being kept in ascending order.
std::vector<int> selected (const MyTableviewBox& view)
{
    std::vector<int> all;

    for (int i = 0; i < view.selection.size(); ++i)
        all.push_back (view.selection[i]);

    return all;
}

class TilesViewTest : public ManagerFixture,
                      public ::testing::WithParamInterface<Kind>
{
protected:
    // Views and lists follow the fixture's manager, so they are destroyed before the fixture's own
    // TearDown.
    void TearDown() override
    {
        views.clear();
        lists.clear();
        ManagerFixture::TearDown();
    }

    Kind kind() const { return GetParam(); }

    // The model gets this view and no list, so it drives the tiles; 672 by 629 is the size the
    // layout test first checks against.
    MyTableviewBox& makeTiles (int pane, bool editable = true)
    {
        views.push_back (std::make_unique<MyTableviewBox>());
        auto& view = *views.back();
        view.model = std::make_unique<MyTableviewModel> (&view, nullptr);
        view.model->follow (manager, nullptr);
        view.model->pane = pane;
        view.setBounds (0, 0, 672, 629);
        view.setEditable (editable);
        manager->notifyPaneReloaded (pane);
        flushMessages();
        return view;
    }

    // A pane of -1 is the favourites list, which has no pane to reload.
    MyTableListComponent& makeList (int pane)
    {
        lists.push_back (std::make_unique<MyTableListComponent>());
        auto& list = *lists.back();
        list.model = std::make_unique<MyTableviewModel> (nullptr, &list);
        list.model->follow (manager, &favourites);
        list.model->pane = pane;
        list.setBounds (0, 0, 672, 597);
        list.setEditable (true);

        if (pane >= 0)
            manager->notifyPaneReloaded (pane);

        flushMessages();
        return list;
    }

    /** Drops source on the tile of slot target at the zone's height. */
    void drop (juce::Component& source, MyTableviewBox& view, int target, int zone)
    {
        auto& tile = view.getTile (target);
        // Zone 1 hits 2 pixels below the tile top and zone 2 hits 2 pixels above its bottom; any
        // other zone hits the middle. For a 37-pixel tile that is y 2, 35 or 18.
        const int y = zone == 1 ? 2 : zone == 2 ? tile.getHeight() - 2 : tile.getHeight() / 2;
        const juce::DragAndDropTarget::SourceDetails details ({}, &source, { 10, y });
        tile.itemDragEnter (details);
        tile.itemDragMove (details);
        tile.itemDropped (details);
        flushMessages();
    }

    // Prints of the file's slots, read as multis or singles according to the kind.
    std::vector<juce::String> filePrints (const juce::File& file) { return printsOfFile (file, isMulti (kind())); }

    FavFile favourites;
    std::vector<std::unique_ptr<MyTableviewBox>> views;
    std::vector<std::unique_ptr<MyTableListComponent>> lists;
};
}

//==============================================================================
TEST_P (TilesViewTest, LayoutAndHitTestAsATableOfPoints)
{
    const LineScope line (isMorda (kind()));
    // At 672 by 629 tiles are 58 by 37 and start at x 25, leaving a number cell on their left.
    auto& view = makeTiles (open (kind(), makeFullBankFile (kind(), "bank", 3)));

    // Rows are 39 apart (1 then 40) and columns 84 apart (25 then 109); 16 rows per column give 8
    // columns for 128 slots, 8 times 84 filling the 672 width.
    EXPECT_EQ (view.tileBounds[0], juce::Rectangle<int> (25, 1, 58, 37));
    EXPECT_EQ (view.tileBounds[1], juce::Rectangle<int> (25, 40, 58, 37));
    EXPECT_EQ (view.tileBounds[16], juce::Rectangle<int> (109, 1, 58, 37));   // slot 17 tops the second column
    EXPECT_EQ (view.getTile (127).getBounds(), view.tileBounds[127]);

    struct Case { int width, height, x, y, slot; };
    // A point maps to the cell of its row and column, number cell and gap included: y 38 still
    // hits slot 0 and y 39 hits slot 1. Sixteen rows of 39 end at y 623, so y 624 is below every
    // tile. At 1008 wide each column is 126 wide, so x 126 starts slot 16.
    const Case cases[] = {
        { 672, 629, 0, 0, 0 },          // top-left corner, number cell
        { 672, 629, 83, 38, 0 },        // last pixel of the first tile's row
        { 672, 629, 83, 39, 1 },        // the gap row belongs to the next tile
        { 672, 629, 84, 0, 16 },
        { 672, 629, 671, 623, 127 },    // bottom-right tile
        { 672, 629, 10, 624, -1 },      // strip below the last row: no tile ...
        { 672, 629, 671, 628, -1 },     // ... not the top of the next column
        { 672, 629, 672, 10, -1 },
        { 1008, 950, 0, 0, 0 },         // a larger view: cells 57 high, rows 59 apart
        { 1008, 950, 126, 58, 16 },
        { 1008, 950, 1007, 943, 127 },
        { 1008, 950, 20, 945, -1 },
    };

    for (auto& c : cases)
    {
        // Resizing alone must redo the layout before slotAt is asked.
        view.setSize (c.width, c.height);
        EXPECT_EQ (view.slotAt ({ c.x, c.y }), c.slot) << c.width << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_P (TilesViewTest, SelectionRulesByMouseAndKeys)
{
    const LineScope line (isMorda (kind()));
    auto& view = makeTiles (open (kind(), makeFullBankFile (kind(), "bank", 3)));

    // With no earlier click, shift on x 90 in the second column selects only that tile, slot 16.
    view.mouseDown (mouseAt (view, { 90.0f, 10.0f }, shift, false));   // shift before any plain click
    EXPECT_EQ (selected (view), std::vector<int> { 16 });

    // Ctrl on slot 1's number cell adds that slot, and a second ctrl click removes it again.
    view.mouseDown (mouseAt (view, { 5.0f, 45.0f }, ctrl, false));     // number cell of slot 1
    EXPECT_EQ (selected (view), (std::vector<int> { 1, 16 }));
    view.mouseDown (mouseAt (view, { 5.0f, 45.0f }, ctrl, false));     // ctrl on a selected one removes it
    EXPECT_EQ (selected (view), std::vector<int> { 16 });

    // A plain click on row 3 sets the anchor; shift on row 6 then selects the range 3 to 6.
    view.mouseDown (mouseAt (view, { 5.0f, 5.0f + 39.0f * 3 }, {}, false));
    view.mouseDown (mouseAt (view, { 5.0f, 5.0f + 39.0f * 6 }, shift, false));
    EXPECT_EQ (selected (view), (std::vector<int> { 3, 4, 5, 6 }));

    auto& tile = view.getTile (4);
    // A release outside the tile after a drag keeps the group selected, while a release inside it
    // without a drag narrows the selection to that tile.
    tile.mouseUp (mouseAt (tile, { 200.0f, 10.0f }, {}, true));        // released outside after a drag: kept
    EXPECT_EQ (selected (view), (std::vector<int> { 3, 4, 5, 6 }));
    tile.mouseUp (mouseAt (tile, { 10.0f, 10.0f }, {}, false));        // released inside: that tile alone
    EXPECT_EQ (selected (view), std::vector<int> { 4 });
    EXPECT_TRUE (view.getTile (4).selected && ! view.getTile (3).selected);

    struct Move { int from, direction, to; };
    // Directions 1 to 4 move up, down, left and right: 16 left goes to 0, 15 down wraps to 16, and
    // moves at an edge stay put while still reporting true.
    const Move moves[] = { { 120, 4, 120 }, { 5, 3, 5 }, { 16, 3, 0 }, { 15, 2, 16 }, { 0, 1, 0 }, { 127, 2, 127 } };

    for (auto& m : moves)
    {
        view.selectTile (m.from, {}, false);
        EXPECT_TRUE (view.moveSelection (m.direction));
        EXPECT_EQ (selected (view), std::vector<int> { m.to }) << m.from << " dir " << m.direction;
    }

    view.selectAll();
    EXPECT_EQ (view.getSelectedSlots().size(), 128);
    // With all 128 slots selected, a move is refused.
    EXPECT_FALSE (view.moveSelection (2));
    view.clearSelection();
    EXPECT_TRUE (view.selection.isEmpty());
}

TEST_P (TilesViewTest, DropZonesOnTheSameViewSwapOrInsert)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& view = makeTiles (open (kind(), file));

    struct Case { const char* what; int from, target, zone; std::map<int, int> moved; };
    // moved maps a slot to the slot it held before the drop: inserting 0 before 3 shifts 1 and 2
    // up and puts old 0 at slot 2, while inserting after 3 shifts 1 to 3 up and puts it at slot 3.
    const Case cases[] = {
        { "middle swaps", 2, 5, 0, { { 2, 5 }, { 5, 2 } } },
        { "upper quarter inserts before", 0, 3, 1, { { 0, 1 }, { 1, 2 }, { 2, 0 } } },
        { "lower quarter inserts after", 0, 3, 2, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Prints are taken again for each case, since the drops accumulate in the same file.
        const auto before = filePrints (file);
        view.selectTile (c.from, {}, false);
        drop (view.getTile (c.from), view, c.target, c.zone);
        const auto after = filePrints (file);

        for (int slot = 0; slot < 128; ++slot)
        {
            const auto moved = c.moved.find (slot);
            EXPECT_EQ (after[(size_t) slot], before[(size_t) (moved != c.moved.end() ? moved->second : slot)]) << "slot " << slot;
        }
    }
}

TEST_P (TilesViewTest, DragOfAnUnselectedTileToTheOtherPaneCopiesThatTileAlone)
{
    const LineScope line (isMorda (kind()));
    const auto leftFile = makeFullBankFile (kind(), "left", 10);
    const auto rightFile = makeBankFile (kind(), "right", { { 0, 60 } });
    auto& left = makeTiles (open (kind(), leftFile));
    auto& right = makeTiles (open (kind(), rightFile));
    const auto leftPrints = filePrints (leftFile);

    left.selectTile (1, {}, false);
    // Slots 1 and 2 are selected before slot 7 is dragged.
    left.selectTile (2, ctrl, false);
    auto& pressed = left.getTile (7);
    // Dragging a tile that is not selected replaces the selection with that tile alone.
    pressed.mouseDrag (mouseAt (pressed, { 10.0f, 60.0f }, {}, true));
    EXPECT_EQ (selected (left), std::vector<int> { 7 });
    // The drag started above must end before the simulated drop, or the view would still be in its
    // drag.
    pumpMessagesUntil ([&] { return ! left.isDragAndDropActive(); });

    drop (pressed, right, 20, 0);
    const auto after = filePrints (rightFile);
    // Only target slot 20 receives a copy; its neighbours stay empty.
    EXPECT_EQ (after[20], leftPrints[7]);
    EXPECT_TRUE (after[21].isEmpty());
    EXPECT_TRUE (after[19].isEmpty());
}

TEST_P (TilesViewTest, ListRowsDropOnTilesButFavouritesDoNot)
{
    const LineScope line (isMorda (kind()));
    const auto leftFile = makeFullBankFile (kind(), "left", 10);
    const auto rightFile = makeBankFile (kind(), "right", {});
    auto& list = makeList (open (kind(), leftFile));
    auto& tiles = makeTiles (open (kind(), rightFile));
    const auto leftPrints = filePrints (leftFile);

    list.selectRow (3, {}, false);
    // A row from another view copies into slot 40 even when dropped on the upper zone, because
    // insert zones count only within one view.
    drop (*list.getTable().getCellComponent (2, 3), tiles, 40, 1);   // zones count only within one view: a copy
    EXPECT_EQ (filePrints (rightFile)[40], leftPrints[3]);

    auto& favouritesList = makeList (-1);
    favouritesList.setFavouritesMode (true);
    // Fills the favourites list with one entry so that row 0 exists to drag.
    favourites.callListeners ({ { "F", 1 } });
    favouritesList.selectRow (0, {}, false);
    const auto before = managertest::bytesOf (rightFile);
    drop (*favouritesList.getTable().getCellComponent (2, 0), tiles, 41, 0);

    // Favourites are refused with their own status text, the tile shows no drag-over state, and
    // the file keeps its bytes.
    EXPECT_EQ (status.take(), said (MyTableviewBox::favouritesText));
    EXPECT_FALSE (tiles.getTile (41).dragOver);
    EXPECT_EQ (managertest::bytesOf (rightFile), before);
}

TEST_P (TilesViewTest, ReadOnlyBankRefusesDropsAndKeepsItsLookAfterAResize)
{
    const LineScope line (isMorda (kind()));
    const auto file = makeFullBankFile (kind(), "bank", 10);
    auto& view = makeTiles (open (kind(), file), false);
    const auto before = managertest::bytesOf (file);

    view.selectTile (1, {}, false);
    drop (view.getTile (1), view, 4, 0);
    // A read-only bank refuses even a drop within itself, with the model's read-only text.
    EXPECT_EQ (status.take(), said (MyTableviewModel::readOnlyText));
    EXPECT_EQ (managertest::bytesOf (file), before);

    for (auto size : { juce::Point<int> (672, 629), juce::Point<int> (700, 650) })
    {
        view.setSize (size.x, size.y);
        const auto image = view.createComponentSnapshot (view.getLocalBounds());
        const auto cell = view.tileBounds[10];
        // After each resize the tile fill and text colour must match the ones painted before the
        // resize.
        EXPECT_EQ (image.getPixelAt (cell.getRight() - 2, cell.getBottom() - 2), juce::Colour (0xffbebebe)) << size.x;
        EXPECT_EQ (view.textColour, juce::Colour (0xff000000));
    }
}

TEST_P (TilesViewTest, Screenshots)
{
    const LineScope line (isMorda (kind()));
    const auto file = dressForPictures (makeFullBankFile (kind(), "bank", 100), kind(), 100);
    auto& view = makeTiles (open (kind(), file));
    view.selectTile (2, {}, false);
    // Shift from slot 2 to slot 5 selects 2 to 5, so slot 3 is painted selected and slot 10 is
    // not.
    view.selectTile (5, shift, false);

    auto image = view.createComponentSnapshot (view.getLocalBounds());
    const auto cell = view.tileBounds[3];
    EXPECT_EQ (image.getPixelAt (cell.getRight() - 2, cell.getBottom() - 2),
               juce::Colour (isMorda (kind()) ? 0xff005d59 : 0xff683c2b));
    EXPECT_EQ (image.getPixelAt (view.tileBounds[10].getRight() - 2, view.tileBounds[10].getBottom() - 2), juce::Colour (0xff36363a));
    // A point 5 pixels left of tile 0 lies in the number cell.
    EXPECT_EQ (image.getPixelAt (view.tileBounds[0].getX() - 5, view.tileBounds[0].getBottom() - 2), juce::Colour (0xff525258));
    saveTestArtefact (image, juce::String ("tiles-") + kindName (kind()));

    // Below 100 percent the selection fill leaves the cell's last row and column free.
    const auto fill = juce::Colour (isMorda (kind()) ? 0xff005d59 : 0xff683c2b);
    EXPECT_EQ (image.getPixelAt (cell.getRight() - 1, cell.getBottom() - 1), fill);
    // The scale is restored before asserting, so a failure cannot leave later tests at 0.6.
    juce::Desktop::getInstance().setGlobalScaleFactor (0.6f);
    const auto small = view.createComponentSnapshot (view.getLocalBounds());
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    EXPECT_NE (small.getPixelAt (cell.getRight() - 1, cell.getBottom() - 1), fill);
    EXPECT_EQ (small.getPixelAt (cell.getRight() - 2, cell.getBottom() - 2), fill);

    view.setEditable (false);
    // Turning off editing before the last snapshot records the read-only look.
    saveTestArtefact (view.createComponentSnapshot (view.getLocalBounds()), juce::String ("tiles-readonly-") + kindName (kind()));
}

// Each instance is named after its kind.
INSTANTIATE_TEST_SUITE_P (Banks, TilesViewTest, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });
