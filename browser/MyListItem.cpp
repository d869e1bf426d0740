/*
 * Implements the name cell of a list row, which is both a drag source and a drop target. A drag
 * starts only while no order is pending and no search is active. Drag-over highlighting follows
 * the drop zone. Drops go to model.dropPatches with the source code 0 for the same list, 2 for
 * another list and 1 for tiles. In favourites mode, a drop within the list reorders entries and
 * notifies the list's listeners instead. Other list items are recognised through the component
 * name "list".
 */
#include "browser/MyTableListComponent.h"

#include "banks/state/StatusText.h"
#include "browser/MyTableviewBox.h"

using MyListItem = MyTableListComponent::MyListItem;

const char* const MyListItem::orderPendingText =
    "Patch list can't sort before click apply order or in search mode! Please click Apply Order to sort the Patch list.";
const char* const MyListItem::searchReorderText = "Reorder is not allowed for search result.";
const char* const MyListItem::insertOrderText =
    "To add a patch to the list, it must be sorted by Number(low to high).Otherwise, please click APPLY ORDER to finalize the current sort order.";
const char* const MyListItem::favouritesInsertText = "Patch insert is not allowed in favorite list.";

MyListItem::MyListItem (MyTableListComponent& owner)
    : list (owner)
{
    setName ("list");
}

MyTableListComponent* MyListItem::listOf (juce::Component* component)
{
    // Relies on the name set in the constructor; the enclosing MyTableListComponent is returned.
    if (component == nullptr || component->getName() != "list")
        return nullptr;

    return component->findParentComponentOfClass<MyTableListComponent>();
}

void MyListItem::mouseDrag (const juce::MouseEvent& event)
{
    if (! isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled())
        || ! event.mouseWasDraggedSinceMouseDown())
        return;

    // Remembers the row where the drag began, for the release in mouseUp.
    if (dragStartRow == -1)
        dragStartRow = position;

    // These refusals are tested on each drag event, so the status text is posted again while the
    // mouse keeps moving.
    if (list.orderChanged)
    {
        postStatusText (orderPendingText);
        return;
    }

    if (list.searchMode == 1)
    {
        postStatusText (searchReorderText);
        return;
    }

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Dragging a row that is not selected drags that row alone.
    if (! list.selection.contains (position))
    {
        juce::Component::SafePointer<MyListItem> self (this);
        list.selectRow (position, {}, false);

        // selectRow may rebuild the rows and delete this item, which the SafePointer detects.
        if (self == nullptr)
            return;
    }

    // The true argument lets the drag reach other JUCE windows.
    container->startDragging ({}, this, juce::ScaledImage(), true, nullptr, &event.source);
}

void MyListItem::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();

    // A release outside the item ends a drag, so the row where the drag began is selected, with
    // true passed, and dragStartRow is reset for the next drag.
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
    {
        const auto start = dragStartRow;
        dragStartRow = -1;
        list.selectRow (start, event.mods, true);
    }
    else
    {
        list.selectRow (position, event.mods, false);
    }

    if (list.model != nullptr)
        list.model->clearOtherBrowserSelection();
}

void MyListItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (list.favouritesMode || list.model == nullptr)
        return;

    // Renames only when this item's slot number is among the rows currently shown.
    for (auto& row : list.shownRows())
    {
        if (row.number == number)
        {
            list.model->renameSlot (number);
            return;
        }
    }
}

void MyListItem::paint (juce::Graphics& g)
{
    g.setColour (list.textColour);
    g.setFont (list.font.withHeight ((float) list.getTable().getRowHeight() * 0.6f));

    int w = getWidth();

    // Limits the text to the auto-size width of column 2, less the scroll bar.
    if (getWidth() > 0)
        w = list.getColumnAutoSizeWidth (2) - list.getTable().getVerticalScrollBar().getWidth() - 2;

    g.drawFittedText (name, 5, 2, w - 5, 21, juce::Justification::centredLeft, 1);

    if (! dragOver)
        return;

    // Zone 1 draws a green line along the top and zone 2 along the bottom. Any other zone,
    // including the 0 given to drags from another view, gets a red frame.
    if (dropZone == 1 || dropZone == 2)
    {
        const float y = dropZone == 2 ? (float) getHeight() : 0.0f;
        g.setColour (juce::Colour (0xff008000));
        g.drawLine (0.0f, y, (float) getWidth(), y, 3.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (getLocalBounds(), 3);
    }
}

//==============================================================================
void MyListItem::itemDragEnter (const SourceDetails& details)
{
    // Search mode ignores drags silently, while a pending order posts a text.
    if (list.searchMode == 1)
        return;

    if (list.orderChanged)
    {
        postStatusText (insertOrderText);
        return;
    }

    bool accepted;

    // The same list is always accepted. Between lists, neither may be in favourites mode. Any
    // other source is accepted unless this list is in favourites mode.
    if (auto* sourceList = listOf (details.sourceComponent.get()))
        accepted = sourceList == &list || (! sourceList->favouritesMode && ! list.favouritesMode);
    else
        accepted = ! list.favouritesMode;

    if (accepted)
    {
        dragOver = true;
        repaint();
    }
    else
    {
        postStatusText (favouritesInsertText);
    }
}

void MyListItem::itemDragMove (const SourceDetails& details)
{
    // Zones only where a drop may insert: within the same view.
    const bool sameView = listOf (details.sourceComponent.get()) == &list;
    // Drags from another view get zone 0.
    const int zone = sameView ? MyTableviewModel::dropZoneAt (details.localPosition, getWidth(), getHeight()) : 0;

    if (zone != dropZone)
    {
        dropZone = zone;
        repaint();
    }
}

void MyListItem::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void MyListItem::itemDropped (const SourceDetails& details)
{
    if (list.searchMode == 1)
        return;

    if (list.orderChanged)
    {
        postStatusText (insertOrderText);
        return;
    }

    auto* source = details.sourceComponent.get();

    if (source == nullptr || list.model == nullptr)
        return;

    auto& model = *list.model;
    bool dropped = false;

    if (auto* sourceList = listOf (source))
    {
        if (sourceList == &list)
        {
            const auto slots = list.getSelectedSlots();

            if (! list.favouritesMode)
            {
                model.dropPatches (number, dropZone, 0, slots, source);
            }
            else
            {
                // An empty order means no change, so nothing is notified or refreshed. Listeners
                // are told from the last to the first.
                const auto order = model.reorderEntries (number, dropZone, slots);

                if (! order.empty())
                {
                    for (int i = list.listeners.size(); --i >= 0;)
                        list.listeners[i]->favouritesReordered (order);

                    list.refresh();
                }
            }

            dropped = true;
        }
        else if (! sourceList->favouritesMode && ! list.favouritesMode)
        {
            model.dropPatches (number, dropZone, 2, sourceList->getSelectedSlots(), source);
            dropped = true;
        }
    }
    else if (auto* tiles = dynamic_cast<MyTableviewBox*> (source->getParentComponent()))
    {
        if (! list.favouritesMode)
        {
            model.dropPatches (number, dropZone, 1, tiles->getSelectedSlots(), source);
            dropped = true;
        }
    }

    if (dropped)
    {
        dragOver = false;
        repaint();

        juce::Component::SafePointer<MyTableListComponent> view (&list);
        // Posted so the selection is cleared only after the drop handling has finished, and
        // skipped if the list is gone.
        juce::MessageManager::callAsync ([view] { if (view != nullptr) view->clearSelection(); });
    }
}
