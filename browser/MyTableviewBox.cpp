/*
 * Lays out the 128 slots as eight columns of sixteen, running down each column, with the number
 * cells painted by the view itself and the name cells as child tiles that all share one scaled
 * name picture. Presses on the view and releases on a tile go through selectTile, which edits the
 * slot selection; updateTiles then hands each tile its index and selected flag. Tiles paint the
 * picture and the selection overlay, then leave the name and drop markers to the model when one is
 * set. Drags start from a tile, with the view as container, and drops classify the source before
 * passing the selected slots to the model's dropPatches.
 */
#include "browser/MyTableviewBox.h"

#include "widgets/ScaledPictures.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"
#include "browser/MyTableListComponent.h"
#include "resources/Embedded.h"

namespace
{
// 128 slots at 16 per column give the eight columns that the width is divided by.
constexpr int tileCount = 128;
constexpr int tilesPerColumn = 16;

juce::Image scaledTo (const juce::Image& picture, int width, int height)
{
    // An invalid picture or a size that is not positive comes back unchanged, so an unsized view
    // keeps the source image rather than an empty one.
    if (! picture.isValid() || width <= 0 || height <= 0)
        return picture;

    return picture.rescaled (width, height);
}
}

const char* const MyTableviewBox::favouritesText = "Favorite list is not compatible with patch bank.";

MyTableviewBox::MyTableviewBox()
{
    // Sized before any layout runs, because resized and paint index tileBounds by slot.
    tileBounds.resize (tileCount);

    for (int i = 0; i < tileCount; ++i)
    {
        tiles.push_back (std::make_unique<MyPatchTableItem> (*this));
        // Every tile points at the one namePicture member, so replacing it in resized or
        // setEditable changes all tiles at once.
        tiles.back()->picture = &namePicture;
        addAndMakeVisible (*tiles.back());
    }

    setName ("table");
    // Tiles start with index -1, so this first pass gives each tile its slot and repaints it.
    updateTiles();
}

MyTableviewBox::~MyTableviewBox()
{
    // The model is released in the body, before any member is destroyed, while the tiles that
    // paint through view.model still exist.
    model.reset();
}

bool MyTableviewBox::isEditable() const
{
    return model == nullptr || model->editable;
}

void MyTableviewBox::scalePictures()
{
    // The column width is an eighth of the view and the row height leaves 25 pixels below the
    // rows. For example, 800 by 425 gives cw 100 and ch 25, so the number picture becomes 29 by 25
    // and the name picture 70 by 25.
    const double cw = getWidth() / 8.0;
    const int ch = (getHeight() - 25) / tilesPerColumn;

    numberPicture = scaledTo (numberPicture, (int) (cw * 0.295), ch);
    namePicture = scaledTo (namePicture, (int) (cw * 0.7), ch);
    // The cell size is read back from the picture, so a picture that scaledTo left unscaled keeps
    // its own size.
    nameCellWidth = namePicture.getWidth();
    nameCellHeight = namePicture.getHeight();
}

void MyTableviewBox::resized()
{
    // The name picture that matches the bank: a resize keeps the read-only look.
    numberPicture = Embedded::picture ("tile_number");
    namePicture = Embedded::picture (isEditable() ? "tile_name_editable" : "tile_name_readonly");
    scalePictures();

    const double cw = getWidth() / 8.0;
    const int ch = (getHeight() - 25) / tilesPerColumn;

    for (int i = 0; i < tileCount; ++i)
    {
        // Each name tile sits to the right of its number cell. With cw 100, ch 25 and a 29-pixel
        // number cell, slot 17 (column 1, row 1) lands at x 130, y 28.
        const int x = (int) ((i / tilesPerColumn) * cw + 1 + numberPicture.getWidth());
        const int y = (i % tilesPerColumn) * (ch + 2) + 1;
        tileBounds[(size_t) i] = { x, y, nameCellWidth, nameCellHeight };
        tiles[(size_t) i]->setBounds (tileBounds[(size_t) i]);
    }

    repaint();
}

void MyTableviewBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    // The division is done on integers before the cast: a height of 425 gives 408 / 16 = 25, so a
    // 10-point font.
    g.setFont ((float) ((getHeight() - 17) / tilesPerColumn) * 0.4f);

    const int w = numberPicture.getWidth();
    const int h = numberPicture.getHeight();

    for (int i = 0; i < tileCount; ++i)
    {
        // The number cell fills the gap to the left of its tile at the number picture's size, and
        // is labelled with the 1-based slot.
        const juce::Rectangle<int> cell (tileBounds[(size_t) i].getX() - w, tileBounds[(size_t) i].getY(), w, h);
        g.setColour (juce::Colour (0xff525258));
        g.fillRect (cell);
        g.setColour (textColour);
        g.drawText (juce::String (i + 1), cell, juce::Justification::centred, true);
    }
}

int MyTableviewBox::slotAt (juce::Point<int> point) const
{
    const double cw = getWidth() / 8.0;
    const int ch = (getHeight() - 25) / tilesPerColumn;

    // A view too small to hold a row, or a point left of or above it, maps to no slot.
    if (cw <= 0.0 || ch + 2 <= 0 || point.x < 0 || point.y < 0)
        return -1;

    // Rows are ch + 2 apart, as in resized. With cw 100 and ch 25, the point (250, 60) falls in
    // row 2, column 2, which is slot 34, shown as 35. A point on a number cell maps to the tile
    // beside it.
    const int row = point.y / (ch + 2);
    const int column = (int) (point.x / cw);

    // Below the last row lies no tile, not the top of the next column.
    if (row >= tilesPerColumn || column >= 8)
        return -1;

    return row + column * tilesPerColumn;
}

void MyTableviewBox::mouseDown (const juce::MouseEvent& event)
{
    scalePictures();
    const int slot = slotAt (event.getPosition());

    // Presses on a disabled view or a disabled tile change nothing.
    if (slot < 0 || ! isEnabled() || ! tiles[(size_t) slot]->isEnabled())
        return;

    selectTile (slot, event.mods, false);

    if (model != nullptr)
        model->clearOtherBrowserSelection();

    tiles[(size_t) slot]->repaint();
}

void MyTableviewBox::setEditable (bool editable)
{
    if (model != nullptr)
        model->editable = editable;

    // The new picture is scaled to the current cell size, so no resize pass is needed. The tiles
    // repaint below because they draw through the shared pointer.
    namePicture = scaledTo (Embedded::picture (editable ? "tile_name_editable" : "tile_name_readonly"),
                            nameCellWidth, nameCellHeight);
    // White text goes on the editable picture and black on the read-only one; the model's
    // paintTile reads this colour.
    textColour = juce::Colour (editable ? 0xffffffff : 0xff000000);
    repaint();

    for (auto& tile : tiles)
        tile->repaint();
}

void MyTableviewBox::updateTiles()
{
    for (int i = 0; i < tileCount; ++i)
    {
        auto& tile = *tiles[(size_t) i];
        const bool selected = selection.contains (i);

        // Only tiles whose slot or selected flag changed are repainted.
        if (tile.index != i || tile.selected != selected)
        {
            tile.index = i;
            tile.selected = selected;
            tile.repaint();
        }
    }
}

//==============================================================================
void MyTableviewBox::selectTile (int slot, juce::ModifierKeys modifiers, bool keepIfSelected)
{
    // Command, or alwaysFlipSelection, toggles just this slot and leaves the rest of the selection
    // alone.
    if (multipleSelection && (modifiers.isCommandDown() || alwaysFlipSelection))
    {
        if (selection.contains (slot))
            selection.removeRange ({ slot, slot + 1 });
        else
            selectTileInternal (slot, false);
    }
    else if (multipleSelection && modifiers.isShiftDown() && anchorTile >= 0)
    {
        // Shift replaces the selection with the inclusive span from the anchor to the slot, and
        // the anchor stays where it is. For example, anchor 3 and slot 10 select slots 3 to 10,
        // which is eight slots.
        if (slot != anchorTile)
        {
            const int a = juce::jlimit (0, tileCount - 1, slot);
            const int b = juce::jlimit (0, tileCount - 1, anchorTile);
            selection.clear();
            selection.addRange ({ juce::jmin (a, b), juce::jmax (a, b) + 1 });
        }
    }
    else if (! (modifiers.isRightButtonDown() && selection.contains (slot)))
    {
        // A right-click on a selected slot keeps the selection. Otherwise the slot is selected,
        // and keepIfSelected stops an already selected slot from dropping the others.
        selectTileInternal (slot, ! (keepIfSelected && selection.contains (slot)));
    }

    updateTiles();
}

void MyTableviewBox::selectTileInternal (int slot, bool deselectOthers)
{
    if (! multipleSelection)
        deselectOthers = true;

    // Nothing changes when the slot is already selected, unless a larger selection must shrink to
    // it.
    if (selection.contains (slot) && ! (deselectOthers && selection.size() > 1))
        return;

    if (slot >= 0 && slot < tileCount)
    {
        if (deselectOthers)
            selection.clear();

        selection.addRange ({ slot, slot + 1 });
        anchorTile = slot;
    }
    else if (deselectOthers)
    {
        // An out-of-range slot clears the selection later on the message thread; the SafePointer
        // skips the call if the view is gone by then.
        juce::Component::SafePointer<MyTableviewBox> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->clearSelection(); });
    }
}

void MyTableviewBox::selectAll()
{
    selection.clear();
    selection.addRange ({ 0, tileCount });
    // With the anchor on the last slot, a shift-click after select-all spans from the clicked slot
    // to slot 128.
    anchorTile = tileCount - 1;
    updateTiles();
}

bool MyTableviewBox::moveSelection (int direction)
{
    if (selection.size() != 1)
        return false;

    const int slot = selection[0];
    // Directions 1 and 2 move one row up or down, and 3 and 4 move one column left or right. Since
    // slots run down the columns, moving up from slot 16 (the top of column 1) reaches slot 15 at
    // the bottom of column 0.
    const int step = direction == 1 ? -1 : direction == 2 ? 1 : direction == 3 ? -tilesPerColumn
                   : direction == 4 ? tilesPerColumn : 0;
    int next = slot + step;

    // A step off either end leaves the slot where it is, yet the method still returns true; the
    // anchor is not moved.
    if (next < 0 || next >= tileCount)
        next = slot;

    selection.clear();
    selection.addRange ({ next, next + 1 });
    updateTiles();
    return true;
}

void MyTableviewBox::clearSelection()
{
    if (selection.isEmpty())
        return;

    selection.clear();
    anchorTile = -1;
    updateTiles();
}

//==============================================================================
using MyPatchTableItem = MyTableviewBox::MyPatchTableItem;

MyPatchTableItem::MyPatchTableItem (MyTableviewBox& owner)
    : view (owner)
{
}

void MyPatchTableItem::paint (juce::Graphics& g)
{
    if (picture != nullptr && picture->isValid())
        ScaledPictures::drawAt (g, *picture, 0, 0);

    if (selected)
    {
        // Below a global scale of 1, the overlay stops one pixel short of the right and bottom
        // edges.
        const int a = juce::Desktop::getInstance().getGlobalScaleFactor() < 1.0f ? 1 : 0;
        g.setColour (juce::Colour (LinePolicy::current().selectedTileColour()));
        g.fillRect (0, 0, getWidth() - a, getHeight() - a);
    }

    if (view.model != nullptr)
        view.model->paintTile (g, index, getWidth(), getHeight(), selected, dragOver, dropZone, *this);
}

void MyPatchTableItem::mouseUp (const juce::MouseEvent& event)
{
    if (! isEnabled() || ! view.isEnabled())
        return;

    const auto p = event.getPosition();
    // A release outside the tile passes keepIfSelected, so it does not shrink a selection that
    // already holds this slot.
    const bool outside = p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight();
    view.selectTile (index, event.mods, outside);

    if (view.model != nullptr)
        view.model->clearOtherBrowserSelection();

    repaint();
}

void MyPatchTableItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (view.model != nullptr)
        view.model->renameSlot (index);
}

void MyPatchTableItem::mouseDrag (const juce::MouseEvent& event)
{
    if (view.model == nullptr || ! view.model->hasSlot (index) || ! isEnabled() || ! view.isEnabled()
        || ! event.mouseWasDraggedSinceMouseDown() || view.isDragAndDropActive())
        return;

    // Pressing on a tile outside the selection and dragging drags that tile alone.
    if (! view.selection.contains (index))
    {
        view.selectTile (index, {}, false);

        if (view.model != nullptr)
            view.model->clearOtherBrowserSelection();
    }

    // The view acts as the container and the tile as the source, so drop targets can read the
    // tile's parent. The description is empty because itemDropped reads the slots from the
    // source's view or list.
    view.startDragging ({}, this, juce::ScaledImage(), true, nullptr, &event.source);
}

//==============================================================================
namespace
{
MyTableListComponent* favouritesListOf (juce::Component* source)
{
    // List rows are recognised by the name "list"; only rows of a list in favourites mode are
    // returned.
    if (source == nullptr || source->getName() != "list")
        return nullptr;

    auto* list = source->findParentComponentOfClass<MyTableListComponent>();
    return list != nullptr && list->favouritesMode ? list : nullptr;
}
}

void MyPatchTableItem::itemDragEnter (const SourceDetails& details)
{
    if (favouritesListOf (details.sourceComponent.get()) != nullptr)
    {
        // A favourites row shows a status message instead of a highlight, and itemDropped refuses
        // it later.
        postStatusText (MyTableviewBox::favouritesText);
        return;
    }

    dragOver = true;
    repaint();
}

void MyPatchTableItem::itemDragMove (const SourceDetails& details)
{
    // Zones only where a drop may insert: within the same view.
    auto* source = details.sourceComponent.get();
    // A tile's parent is its view; for any other source the zone stays 0.
    const bool sameView = source != nullptr && source->getParentComponent() == &view;
    const int zone = sameView ? MyTableviewModel::dropZoneAt (details.localPosition, getWidth(), getHeight()) : 0;

    if (zone != dropZone)
    {
        dropZone = zone;
        repaint();
    }
}

void MyPatchTableItem::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void MyPatchTableItem::itemDropped (const SourceDetails& details)
{
    auto* source = details.sourceComponent.get();

    if (source == nullptr || view.model == nullptr)
        return;

    // Kind 2 is a list row, kind 0 a tile of this view and kind 1 a tile of another tiles view;
    // any other source is ignored.
    int kind = -1;
    juce::SparseSet<int> slots;

    if (source->getName() == "list")
    {
        auto* list = source->findParentComponentOfClass<MyTableListComponent>();

        if (list == nullptr || list->favouritesMode)
            return;

        kind = 2;
        slots = list->getSelectedSlots();
    }
    else if (auto* sourceView = source->getParentComponent(); sourceView == &view)
    {
        kind = 0;
        slots = view.selection;
    }
    else if (auto* otherView = dynamic_cast<MyTableviewBox*> (sourceView))
    {
        // sourceView, declared in the condition above, is still in scope here; it is the parent of
        // a tile from another view.
        kind = 1;
        slots = otherView->selection;
    }
    else
    {
        return;
    }

    // The zone comes from itemDragMove, so it is 0 for kinds 1 and 2.
    view.model->dropPatches (index, dropZone, kind, slots, source);
    dragOver = false;
    repaint();
}
