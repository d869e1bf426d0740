/*
 * Shows a bank's slots or a favourites list as a five-column table and forwards edits to the bank
 * model. Each row carries its slot number, its place in the current display (position) and the
 * name, category, colour and designer that refresh() copies from the model. A search copies
 * matching rows into a separate result list with fresh positions. The selection is a set of
 * positions in the list on screen, and it is mirrored into the rows' selected flags. Sorting
 * reorders the list on screen; applying the order hands the slot numbers in row order to the model
 * and then renumbers the rows to match.
 */
#include "browser/MyTableListComponent.h"

#include "widgets/PaletteColour.h"
#include "widgets/WaitingWindow.h"
#include "banks/model/ConstantTables.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"

#include <algorithm>

namespace
{
// Ids start at 1 because a table header reserves 0 for "no column"; paintRowBackground relies on
// them being consecutive in header order.
enum Column { numberColumn = 1, nameColumn, designerColumn, categoryColumn, colourColumn };
}

MyTableListComponent::MyTableListComponent()
{
    table.setModel (this);
    addAndMakeVisible (table);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff000000));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff000000));
    table.setOutlineThickness (1);
    table.setWantsKeyboardFocus (false);

    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff525258));
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colour (0xffd3d3d3));
    table.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white);
    table.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white);

    table.setRowHeight (25);

    // The vertical step equals the 25-pixel row height, so one step moves one row.
    if (auto* viewport = table.getViewport())
        viewport->setSingleStepSizes (20, 25);

    // Each palette text is read as hex, keeping only its low 24 bits, and alpha is forced opaque;
    // for example 0x80ff0000 becomes opaque 0xff0000.
    for (auto& text : g_colourPalette)
        palette.add (juce::Colour ((juce::uint32) (text.getHexValue64() & 0xffffff)).withAlpha ((juce::uint8) 0xff));

    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::sortable;
    // The arguments are name, id, width 80, minimum 30 and no maximum (-1); autoSizeAllColumns
    // then replaces each width through getColumnAutoSizeWidth.
    header.addColumn ("#", numberColumn, 80, 30, -1, flags);
    header.addColumn ("Patch Name", nameColumn, 80, 30, -1, flags);
    header.addColumn ("Designer", designerColumn, 80, 30, -1, flags);
    header.addColumn ("Category", categoryColumn, 80, 30, -1, flags);
    header.addColumn ("Color", colourColumn, 80, 30, -1, flags);
    header.setPopupMenuActive (false);
    table.autoSizeAllColumns();

    // A bank list starts as 128 slots numbered 0–127, each at its own position; the "#" column
    // shows them as 1–128.
    resetRows (128);

    table.setMultipleSelectionEnabled (true);
    // Ascending "#" is the order that sortOrderChanged treats as unchanged.
    header.setSortColumnId (numberColumn, true);
}

MyTableListComponent::~MyTableListComponent()
{
    // Waits for a running apply job; its posted step finds this view gone.
    applyWindow.reset();

    if (colourCallOut != nullptr)
        colourCallOut->dismiss();

    model.reset();
}

void MyTableListComponent::addListener (Listener* listener)
{
    // Null and duplicate listeners are ignored, so each is called at most once per notice.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MyTableListComponent::callListeners (const std::function<void (Listener&)>& call)
{
    // Because the loop walks from the last listener down, a listener that removes itself during
    // its call does not make another one be skipped.
    for (int i = listeners.size(); --i >= 0;)
        call (*listeners[i]);
}

void MyTableListComponent::resetRows (int count)
{
    // Search results are dropped as well, since their positions refer to the old rows.
    rows.clear();
    results.clear();

    for (int i = 0; i < count; ++i)
    {
        ListRow row;
        row.number = row.position = i;
        rows.push_back (row);
    }
}

void MyTableListComponent::resized()
{
    table.setBounds (getLocalBounds());
}

//==============================================================================
int MyTableListComponent::getNumRows()
{
    return (int) shownRows().size();
}

void MyTableListComponent::refresh()
{
    if (model != nullptr)
    {
        // Results hold copies of rows, so both lists are reloaded from the model by slot number to
        // keep them alike.
        for (auto* list : { &results, &rows })
        {
            for (auto& row : *list)
            {
                row.name = model->getEntryName (row.number);
                row.category = model->getEntryCategory (row.number);
                row.colour = (uint16_t) model->getEntryColour (row.number);
                row.designer = model->getEntryDesigner (row.number);
            }
        }
    }

    auto& header = table.getHeader();
    header.setColumnVisible (numberColumn, true);
    header.setColumnVisible (nameColumn, true);
    // Favourites show only "#" and "Patch Name"; the Designer column also needs a line with
    // designers.
    header.setColumnVisible (designerColumn, ! favouritesMode && LinePolicy::current().hasDesigners());
    header.setColumnVisible (categoryColumn, ! favouritesMode);
    header.setColumnVisible (colourColumn, ! favouritesMode);

    table.autoSizeAllColumns();
    table.updateContent();
    repaint();
}

int MyTableListComponent::getColumnAutoSizeWidth (int columnId)
{
    const auto name = table.getHeader().getColumnName (columnId);
    const bool designers = LinePolicy::current().hasDesigners();
    const int scrollBar = table.getViewport() != nullptr ? table.getViewport()->getScrollBarThickness() : 0;

    if (name == "#")
        return 30;

    if (name == "Patch Name")
    {
        if (favouritesMode)
            return 640 - scrollBar;

        // Before the component has a size, the width falls back to 472; otherwise, for example, an
        // 800-pixel table with an 8-pixel scroll bar gives 800 − 8 − 202 = 590, or 470 once 120 is
        // left for Designer.
        const int width = getWidth() > 0 ? table.getWidth() - scrollBar - 202 : 472;
        return designers ? width - 120 : width;
    }

    if (name == "Designer")
        return designers ? 120 : 80;

    if (name == "Category")
        return 120;

    if (name == "Color")
        return 50;

    return 80;
}

void MyTableListComponent::paintRowBackground (juce::Graphics& g, int row, int, int height, bool)
{
    const auto& shown = shownRows();

    if (row < 0 || row >= (int) shown.size())
        return;

    if (shown[(size_t) row].selected)
        g.setColour (juce::Colour (LinePolicy::current().selectedRowColour()));
    else
        g.setColour ((row % 2) == 1 ? oddRowColour : evenRowColour);

    g.fillRoundedRectangle (g.getClipBounds().toFloat(), 1.0f);

    // Column separators, none after the last column.
    auto& header = table.getHeader();
    // getNumColumns(false) also counts hidden columns (5 here), so ids 1–4 are visited and no line
    // is drawn after Color; with "#" at 30 and Patch Name at 470, lines fall at x 30 and 500.
    const int columns = header.getNumColumns (false);
    int x = 0;
    g.setColour (juce::Colour (0xff000000));

    for (int id = 1; id < columns; ++id)
    {
        if (! header.isColumnVisible (id))
            continue;

        x += header.getColumnWidth (id);
        g.drawLine ((float) x, 0.0f, (float) x, (float) height, 2.0f);
    }
}

void MyTableListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto& shown = shownRows();

    if (row < 0 || row >= (int) shown.size())
        return;

    const auto& item = shown[(size_t) row];

    // Rows without a name stay blank in every painted column.
    if (item.name.isEmpty())
        return;

    // Patch Name and Category are drawn by the cell components from refreshComponentForCell, so
    // only three columns are painted here.
    const auto name = table.getHeader().getColumnName (columnId);

    if (name == "#")
    {
        g.setColour (textColour);
        g.setFont (font);
        // Slot numbers are zero-based, so slot 0 shows as 1.
        g.drawFittedText (juce::String (item.number + 1), 0, 2, width - 5, height - 4, juce::Justification::centredRight, 1);
    }
    else if (name == "Designer")
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawFittedText (item.designer, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1, 1.0f);
    }
    else if (name == "Color")
    {
        g.setColour (colourForNumber (item.colour));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, 1.0f);
    }
}

juce::Component* MyTableListComponent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    const auto& shown = shownRows();

    if (row < 0 || row >= (int) shown.size())
        return nullptr;

    const auto& item = shown[(size_t) row];
    const auto name = table.getHeader().getColumnName (columnId);

    if (name == "Patch Name")
    {
        // A component of the right type is reused and given this row's values; otherwise a new one
        // is made, which the table then owns.
        auto* cell = dynamic_cast<MyListItem*> (existing);

        if (cell == nullptr)
            cell = new MyListItem (*this);

        cell->number = item.number;
        cell->position = item.position;
        cell->name = item.name;
        cell->repaint();
        return cell;
    }

    if (name == "Category")
    {
        auto* cell = dynamic_cast<CategorySelectComponent*> (existing);

        if (cell == nullptr)
            cell = new CategorySelectComponent (*this);

        // The cell keeps the line its list belongs to, so that it refills after a switch.
        cell->update (row, columnId, multi, LinePolicy::current().line() == LinePolicy::Line::mordatrone);
        cell->position = item.position;
        return cell;
    }

    // For other columns no component is returned, and the table deletes any it had in that cell.
    return nullptr;
}

void MyTableListComponent::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // The row's Patch Name cell component supplies its position and name; a row without one is
    // ignored.
    auto* item = dynamic_cast<MyListItem*> (table.getCellComponent (nameColumn, row));

    if (item == nullptr)
        return;

    if (table.getHeader().getColumnName (columnId) == "Color" && item->name.isNotEmpty())
    {
        auto chooser = std::make_unique<MyColourSelected>();
        chooser->addListener (this);
        // The cell area is turned into screen coordinates, and updatePosition keeps the call-out
        // inside this view's screen bounds.
        const auto cellArea = table.localAreaToGlobal (table.getCellPosition (columnId, row, true));
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (chooser), cellArea, nullptr);
        box.updatePosition (cellArea, getScreenBounds());
        colourCallOut = &box;
    }

    // A click inside the selection leaves it whole, so a colour picked on one selected row goes to
    // all selected rows.
    if (! selection.contains (item->position))
        selectRow (item->position, event.mods, false);
}

void MyTableListComponent::cellDoubleClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (table.getHeader().getColumnName (columnId) != "Designer")
        return;

    auto* item = dynamic_cast<MyListItem*> (table.getCellComponent (nameColumn, row));
    const auto& shown = shownRows();

    if (item == nullptr || item->name.isEmpty() || model == nullptr || row < 0 || row >= (int) shown.size())
        return;

    // The rename goes to the model by slot number, and only for a named row.
    model->renameAuthor (shown[(size_t) row].number);
}

void MyTableListComponent::colourSelected (int colour)
{
    if (colourCallOut != nullptr)
        colourCallOut->dismiss();

    if (model == nullptr)
        return;

    // A read-only list refuses the change and says so in the status line.
    if (! model->editable)
    {
        postStatusText (MyTableviewModel::readOnlyText);
        return;
    }

    std::set<int> slots;

    // Selected positions of the shown list become slot numbers; the set drops duplicates.
    for (auto& row : shownRows())
        if (selection.contains (row.position))
            slots.insert (row.number);

    model->requestColourChange (slots, colour);
    repaint();
}

//==============================================================================
void MyTableListComponent::syncSelectedFlags()
{
    for (auto& row : shownRows())
        row.selected = selection.contains (row.position);
}

void MyTableListComponent::selectRow (int a, juce::ModifierKeys modifiers, bool keepIfSelected)
{
    // A release that never became a drag has no start row.
    if (a < 0 || a >= (int) shownRows().size())
        return;

    // Command toggles one row and moves the anchor to it. Shift replaces the selection with the
    // span from the anchor; for example anchor 3 and row 7 select 3–7 (range 3 to 8), and Shift
    // does nothing without an anchor. A plain click selects only this row, unless keepIfSelected
    // is set and the row is already selected.
    if (modifiers.isCommandDown())
    {
        if (selection.contains (a))
            selection.removeRange ({ a, a + 1 });
        else
            selection.addRange ({ a, a + 1 });

        anchorRow = a;
    }
    else if (modifiers.isShiftDown())
    {
        if (anchorRow < 0)
            return;

        selection.clear();
        selection.addRange ({ juce::jmin (a, anchorRow), juce::jmax (a, anchorRow) + 1 });
    }
    else
    {
        if (! (keepIfSelected && selection.contains (a)))
        {
            selection.clear();
            selection.addRange ({ a, a + 1 });
        }

        anchorRow = a;
    }

    // The flags follow the selection in both the full list and a search result.
    syncSelectedFlags();
    refresh();

    if (model != nullptr)
        model->clearOtherBrowserSelection();
}

void MyTableListComponent::selectAll()
{
    // Only the rows on screen: in a search result the hidden slots stay out.
    const int count = (int) shownRows().size();
    selection.clear();

    if (count > 0)
        selection.addRange ({ 0, count });

    // The anchor moves to the last row, so a later Shift-click spans from there; an empty list
    // leaves it at -1.
    anchorRow = count - 1;
    syncSelectedFlags();
    repaint();
}

bool MyTableListComponent::moveSelection (int direction)
{
    // Moving needs exactly one selected row; any other selection is left as it is and false is
    // returned.
    if (selection.getNumRanges() != 1 || selection.getRange (0).getLength() != 1)
        return false;

    const int count = (int) shownRows().size();
    int position = selection[0];

    // Direction 1 moves up and 2 moves down; any other value keeps the row. The result is clamped,
    // so moving up from row 0 stays at 0.
    if (direction == 1)
        --position;
    else if (direction == 2)
        ++position;

    position = juce::jlimit (0, juce::jmax (0, count - 1), position);
    selection.clear();
    selection.addRange ({ position, position + 1 });
    syncSelectedFlags();
    table.scrollToEnsureRowIsOnscreen (position);
    repaint();
    return true;
}

void MyTableListComponent::clearSelection()
{
    selection.clear();

    for (auto& row : shownRows())
        row.selected = false;

    // With no anchor left, Shift-clicks are ignored until a plain or Command click sets one.
    anchorRow = -1;
    repaint();
}

juce::SparseSet<int> MyTableListComponent::getSelectedSlots() const
{
    juce::SparseSet<int> slots;
    const auto& shown = shownRows();

    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        const auto range = selection.getRange (r);

        // For example, in a search result with slots 5 and 40 at positions 0 and 1, selecting both
        // returns {5, 40}; positions outside the shown list are skipped.
        for (int position = range.getStart(); position < range.getEnd(); ++position)
            if (position >= 0 && position < (int) shown.size())
                slots.addRange ({ shown[(size_t) position].number, shown[(size_t) position].number + 1 });
    }

    return slots;
}

int MyTableListComponent::getSelectedCount() const
{
    // This counts distinct slots, not positions.
    return getSelectedSlots().size();
}

//==============================================================================
void MyTableListComponent::setRowCategory (int row, int index)
{
    if (model == nullptr)
        return;

    if (! model->editable)
    {
        postStatusText (MyTableviewModel::readOnlyText);
        // updateContent runs refreshComponentForCell again for the visible cells after the refused
        // choice.
        table.updateContent();
        return;
    }

    auto& shown = shownRows();
    const auto& categories = lineCategories (multi);

    if (row < 0 || row >= (int) shown.size() || index < 0 || index >= categories.size())
        return;

    // The category is stored as the list's text, both in the shown row and, by slot number, in the
    // model.
    const auto text = categories[index].toStdString();
    shown[(size_t) row].category = text;
    model->requestCategoryChange (shown[(size_t) row].number, text);
}

std::string MyTableListComponent::getRowCategory (int row) const
{
    const auto& shown = shownRows();
    return row >= 0 && row < (int) shown.size() ? shown[(size_t) row].category : std::string();
}

const juce::StringArray& MyTableListComponent::lineCategories (bool multi)
{
    // The bank model keeps its category tables by line.
    return getCategoryList (multi, LinePolicy::current().line() == LinePolicy::Line::mordatrone);
}

void MyTableListComponent::setEditable (bool editable)
{
    if (model != nullptr)
        model->editable = editable;

    // Editable lists get dark rows with white text and read-only ones light grey rows with black
    // text; the colours change even without a model.
    evenRowColour = juce::Colour (editable ? 0xff262628 : 0xffa8a8a8);
    oddRowColour = juce::Colour (editable ? 0xff36363a : 0xffbebebe);
    textColour = juce::Colour (editable ? 0xffffffff : 0xff000000);
    repaint();
}

void MyTableListComponent::setFavouritesMode (bool favourites)
{
    // Rows are rebuilt only on a real switch: favourites start empty and are filled by
    // showFavouriteRows, while a bank starts with 128 slots.
    if (favourites != favouritesMode)
    {
        resetRows (favourites ? 0 : 128);
        selection.clear();
        anchorRow = -1;
    }

    if (model != nullptr)
        model->favouritesMode = favourites;

    favouritesMode = favourites;
    refresh();
}

void MyTableListComponent::showFavouriteRows (int count)
{
    resetRows (count);

    // Positions of the old list mean other favourites now.
    selection.clear();
    anchorRow = -1;
    refresh();
}

//==============================================================================
bool MyTableListComponent::searchRows (const std::function<bool (const ListRow&)>& matches)
{
    // Matching rows are copied into results with positions 0, 1, 2… in match order; rows keeps its
    // own order and positions.
    results.clear();

    for (auto& row : rows)
    {
        if (matches (row))
        {
            results.push_back (row);
            results.back().position = (int) results.size() - 1;
        }
    }

    return true;
}

void MyTableListComponent::search (int kind, const juce::String& text, int colour)
{
    static const char* const emptyFieldText = "Find field cannot be empty!";

    if (kind == 1 || kind == 3)
    {
        if (text.isEmpty())
        {
            postStatusText (emptyFieldText);
            return;
        }

        // Name and designer searches match case-insensitive substrings; for example "bass" finds
        // "Deep Bass".
        searchRows ([&] (const ListRow& row) { return (kind == 1 ? row.name : row.designer).containsIgnoreCase (text); });
    }
    else if (kind == 2)
    {
        // A category must be one of the current line's entries, and then it matches exactly.
        if (! lineCategories (multi).contains (text))
        {
            postStatusText (emptyFieldText);
            return;
        }

        const auto category = text.toStdString();
        searchRows ([&] (const ListRow& row) { return row.category == category; });
    }
    else if (kind == 4)
    {
        // The colour is read as a signed 16-bit value, and only 1–32 is searched; a rejection
        // posts the same message as an empty field.
        const auto wanted = (int) (int16_t) colour;

        if (wanted < 1 || wanted > 32)
        {
            postStatusText (emptyFieldText);
            return;
        }

        searchRows ([&] (const ListRow& row) { return row.colour == wanted; });
    }

    // Kind 5 leaves searchMode and results as they were, so it only clears the selection and
    // refreshes.
    if (kind != 5)
        searchMode = 1;

    // A selection of the previous display means other rows now.
    selection.clear();
    anchorRow = -1;
    syncSelectedFlags();

    if (searchMode == 1 && results.empty())
        postStatusText ("No result!");

    callListeners ([] (Listener& l) { l.setResetVisible (true); });
    refresh();
}

void MyTableListComponent::clearSearch()
{
    searchMode = 0;
    // The selection is dropped because its positions belonged to the result list.
    selection.clear();
    anchorRow = -1;
    syncSelectedFlags();
    callListeners ([] (Listener& l) { l.setResetVisible (false); });
    refresh();
}

//==============================================================================
void MyTableListComponent::sortOrderChanged (int columnId, bool forwards)
{
    // Id 0 means there is no sort column, so nothing is reordered.
    if (columnId == 0)
        return;

    const auto name = table.getHeader().getColumnName (columnId);

    if (searchMode == 0)
    {
        // A sort counts as a new order only in the full list: ascending "#" is the stored order,
        // and anything else shows the apply-order control.
        const bool changed = name == "#" ? ! forwards : true;
        callListeners ([changed] (Listener& l) { l.setApplyOrderVisible (changed); });
        orderChanged = changed;
    }

    auto& shown = shownRows();
    // The stable sort keeps rows that compare equal in their previous relative order.
    std::stable_sort (shown.begin(), shown.end(), [&] (const ListRow& a, const ListRow& b)
    {
        return listRowSortsBefore (name, forwards, a, b);
    });

    // The same rows stay selected at their new places.
    selection.clear();

    // Positions are renumbered to the new places, and the selection is rebuilt from the selected
    // flags, which moved with their rows.
    for (size_t i = 0; i < shown.size(); ++i)
    {
        shown[i].position = (int) i;

        if (shown[i].selected)
            selection.addRange ({ (int) i, (int) i + 1 });
    }

    anchorRow = -1;
    refresh();
}

void MyTableListComponent::startApplyOrder()
{
    if (favouritesMode)
    {
        // Favourites are applied at once, without a waiting window: the slot numbers in row order
        // go to the model, and listeners get the same order.
        std::vector<int> order;

        for (auto& row : rows)
            order.push_back (row.number);

        if (model != nullptr && model->applyOrder (order))
        {
            callListeners ([&order] (Listener& l) { l.favouritesReordered (order); });
            finishApply();
        }

        return;
    }

    // A bank order runs through a waiting window whose job posts applyStep back to the message
    // thread; the SafePointer turns that step into nothing if the view is gone.
    auto window = std::make_shared<WaitingWindow>();
    window->getAlertWindow()->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff212126));

    juce::Component::SafePointer<MyTableListComponent> self (this);
    window->job = [self]
    {
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->applyStep(); });
    };

    applyWindow = window;
    window->launchThread();
}

void MyTableListComponent::applyStep()
{
    // For example, rows sorted by name that hold slots 2, 0, 1 send the order {2, 0, 1}; once the
    // model accepts it, finishApply renumbers them 0, 1, 2.
    std::vector<int> order;

    for (auto& row : rows)
        order.push_back (row.number);

    if (model != nullptr && model->applyOrder (order))
        finishApply();
}

void MyTableListComponent::finishApply()
{
    // After the model has taken the order, each row's slot is its place, so both number and
    // position become the index.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].number = rows[i].position = (int) i;

    // Ascending "#" is marked as the current sort, the order that sortOrderChanged treats as
    // unchanged, and then the apply-order control is hidden.
    table.getHeader().setSortColumnId (numberColumn, true);
    refresh();
    callListeners ([] (Listener& l) { l.setApplyOrderVisible (false); });
}
