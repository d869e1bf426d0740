/*
 * Keeps one entry per slot (name, category, colour and designer), plus upper and lower part names
 * for multis. The entries are filled from a bank on paneChanged and paneReloaded, or from
 * favourites names on favouritesChanged, and the tiles view and list view paint from them. Edits
 * that the views request are not applied here. They become calls on the listeners, including the
 * manager registered in follow, with this model's pane added. Requests that write the bank first
 * check editable and otherwise post refuseEdit's text. reorderEntries and applyOrder permute only
 * the names locally.
 */
#include "browser/MyTableviewModel.h"

#include "banks/manager/BankEditTexts.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/StatusText.h"
#include "banks/model/StringFunctions.h"
#include "browser/MyTableListComponent.h"
#include "browser/MyTableviewBox.h"
#include "browser/RenameWindowRunners.h"
#include "link/unit/UnitOperations.h"

#include <algorithm>

// This status text is used when the manager gives no reason of its own.
const char* const MyTableviewModel::readOnlyText =
    "The data can not be modified. It could be factory data or data that is part of a Multi.";

MyTableviewModel::MyTableviewModel (MyTableviewBox* tiles, MyTableListComponent* list)
    : tilesView (tiles), listView (list)
{
}

MyTableviewModel::~MyTableviewModel()
{
    // The manager may have gone first at shutdown; ask for it rather than
    // trusting the pointer kept at registration.
    if (manager != nullptr)
        if (auto* instance = BankDatManager::getInstanceWithoutCreating())
            instance->removeListener (this);

    // Deregisters from the favourites list it last followed.
    if (favourites != nullptr)
        favourites->removeListener (this);
}

void MyTableviewModel::follow (BankDatManager* bankManager, FavFile* favouritesList)
{
    manager = bankManager;

    if (manager != nullptr)
    {
        // The model hears pane changes from the manager, and the manager receives the model's edit
        // requests.
        manager->addListener (this);
        addListener (manager);
    }

    // The old favourites list is left before the new one is followed.
    if (favourites != nullptr)
        favourites->removeListener (this);

    favourites = favouritesList;

    if (favourites != nullptr)
        favourites->addListener (this);
}

void MyTableviewModel::addListener (MyTableviewBoxModel_Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

//==============================================================================
void MyTableviewModel::paneChanged (int p, BankDatBase* bank)
{
    // Notifications for other panes are ignored.
    if (p != pane)
        return;

    reload (bank);
    showReadOnlyLookWhenRefused();
    refreshView();
}

void MyTableviewModel::paneReloaded (int p, BankDatBase* bank)
{
    if (p != pane)
        return;

    reload (bank);
    showReadOnlyLookWhenRefused();
    // Unlike paneChanged, a reload also clears both views' selections; this happens
    // asynchronously.
    postClearSelection();
    refreshView();
}

void MyTableviewModel::showReadOnlyLookWhenRefused()
{
    // A file that turned read-only (a save was refused) refuses every further edit.
    if (! editable || manager == nullptr || ! manager->isPaneReadOnly (pane))
        return;

    if (tilesView != nullptr)
        tilesView->setEditable (false);

    if (listView != nullptr)
        listView->setEditable (false);
}

void MyTableviewModel::refuseEdit() const
{
    // The manager's reason for the pane takes priority; an empty reason falls back to
    // readOnlyText.
    const auto reason = manager != nullptr ? manager->getPaneReadOnlyText (pane) : juce::String();
    postStatusText (reason.isNotEmpty() ? reason : juce::String (readOnlyText));
}

void MyTableviewModel::reload (BankDatBase* bank)
{
    // Entries are dropped first, so a null bank leaves a model whose getters return empty names
    // and colour 1.
    entries.clear();
    upperNames.clear();
    lowerNames.clear();

    if (bank == nullptr)
        return;

    const auto type = bank->getBankInfo().type;
    // Both multi bank types set multi, which selects the part-name loading here and is passed to
    // the rename dialog.
    multi = type == BankInfo::multiFile || type == BankInfo::unitMulti;

    if (multi)
        loadMultiBank (*bank);
    else
        loadSingleBank (*bank);
}

void MyTableviewModel::loadSingleBank (BankDatBase& bank)
{
    for (int slot = 0; slot < 128; ++slot)
    {
        setEntryName (slot, bank.getPatchName (slot));
        setEntryCategory (slot, bank.getPatchCategory (slot));
        // Only the low 16 bits of the colour are kept, matching the entry's 16-bit field.
        setEntryColour (slot, bank.getPatchColour (slot) & 0xffff);
        setEntryDesigner (slot, bank.getPatchDesigner (slot));
    }
}

void MyTableviewModel::loadMultiBank (BankDatBase& bank)
{
    // A multi first gets the same per-slot fields as a single bank, then its part names.
    loadSingleBank (bank);

    auto* file = dynamic_cast<MultiTarqaDat*> (&bank);

    for (int slot = 0; slot < 128; ++slot)
    {
        juce::String upper, lower;

        if (file != nullptr)
        {
            // getPart(false) feeds the upper names and getPart(true) the lower names.
            setEntryPartName (slot, file->getPart (false)->getPatchName (slot), true);
            setEntryPartName (slot, file->getPart (true)->getPatchName (slot), false);
        }
        else if (unitMultiPartNames (bank, slot, upper, lower))
        {
            // For other multis the names come from unitMultiPartNames. When it fails, the slot
            // gets no part names, and getEntryPartName returns empty for it.
            setEntryPartName (slot, upper, true);
            setEntryPartName (slot, lower, false);
        }
    }
}

void MyTableviewModel::refreshView()
{
    if (tilesView != nullptr)
        tilesView->repaint();

    if (listView != nullptr)
        listView->refresh();
}

void MyTableviewModel::postClearSelection()
{
    if (tilesView != nullptr)
    {
        // The SafePointers let a queued call skip a view that was deleted before it runs.
        juce::Component::SafePointer<MyTableviewBox> view (tilesView);
        juce::MessageManager::callAsync ([view] { if (view != nullptr) view->clearSelection(); });
    }

    if (listView != nullptr)
    {
        juce::Component::SafePointer<MyTableListComponent> view (listView);
        juce::MessageManager::callAsync ([view] { if (view != nullptr) view->clearSelection(); });
    }
}

//==============================================================================
void MyTableviewModel::favouritesChanged (std::vector<FavEntry> favouritesList)
{
    // Only a model in favourites mode mirrors the favourites list.
    if (! favouritesMode)
        return;

    entries.clear();
    upperNames.clear();
    lowerNames.clear();

    // Entries are keyed by list position and carry only the name.
    for (size_t i = 0; i < favouritesList.size(); ++i)
        setEntryName ((int) i, favouritesList[i].name);

    if (listView != nullptr)
        listView->showFavouriteRows ((int) favouritesList.size());
}

bool MyTableviewModel::hasSlot (int slot)
{
    // A slot counts when it has an entry: all 128 after a bank load, or positions below the list
    // count in favourites mode.
    return findEntry (slot) != nullptr;
}

void MyTableviewModel::renameSlot (int slot)
{
    if (! editable)
    {
        refuseEdit();
        return;
    }

    const auto name = getEntryName (slot);

    // A slot with an empty name has nothing to rename.
    if (name.isEmpty())
        return;

    auto& run = renameWindowRunners().patch;

    if (! run)
        return;

    // The dialog is shown the patch name and both part names; the part names are empty for a
    // single bank.
    const std::vector<juce::String> shown { name, getEntryPartName (slot, true), getEntryPartName (slot, false) };
    const auto names = run ("Rename Patch", shown, 16, multi);

    // The same names are no edit: nothing goes to the unit, no file is written.
    if (names.empty() || (names.size() <= shown.size() && std::equal (names.begin(), names.end(), shown.begin())))
        return;

    // A multi hands over every returned name, while a single patch passes only the first. For
    // example, a single patch whose one returned name is unchanged equals shown's first element
    // and was skipped above.
    if (multi)
        listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.renameMultiWithParts (pane, slot, names); });
    else
        listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.renamePatch (pane, slot, names.front()); });
}

void MyTableviewModel::renameAuthor (int slot)
{
    if (! editable)
    {
        refuseEdit();
        return;
    }

    auto& run = renameWindowRunners().author;

    if (! run)
        return;

    const auto current = getEntryDesigner (slot);
    const auto names = run ("Rename Author", current, 16);

    // An empty result, or the same designer as before, sends nothing.
    if (names.empty() || names.front() == current)
        return;

    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.changeDesigner (pane, slot, names.front()); });
}

void MyTableviewModel::requestCategoryChange (int slot, std::string category)
{
    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.changeCategory (pane, slot, category); });
}

void MyTableviewModel::requestColourChange (std::set<int> slots, int colour)
{
    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.changeColour (pane, slots, colour); });
}

void MyTableviewModel::copySlots (juce::SparseSet<int> slots)
{
    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.copyToClipboard (pane, slots); });
}

void MyTableviewModel::pasteAt (int target, int count)
{
    if (! editable)
    {
        refuseEdit();
        return;
    }

    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.pasteFromClipboard (pane, target, count); });
}

void MyTableviewModel::deleteSlots (juce::SparseSet<int> slots)
{
    // An empty selection sends nothing.
    if (slots.isEmpty())
        return;

    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.deletePatches (pane, slots); });
}

void MyTableviewModel::clearOtherBrowserSelection (int, const juce::MouseEvent&)
{
    clearOtherBrowserSelection();
}

void MyTableviewModel::clearOtherBrowserSelection()
{
    // The callback gets its stored user data and this model.
    if (clearOtherSelectionCallback != nullptr)
        clearOtherSelectionCallback (callbackUserData, this);
}

//==============================================================================
bool MyTableviewModel::applyOrder (std::vector<int> order)
{
    // Favourites are reordered locally only, with no editable check and no listener call. order[i]
    // is the old position of the new i-th entry, so order {2, 0, 1} puts the old third name first.
    if (favouritesMode)
    {
        juce::StringArray names;

        for (auto position : order)
            names.add (getEntryName (position));

        for (int i = 0; i < names.size(); ++i)
            setEntryName (i, names[i]);

        return true;
    }

    if (! editable)
    {
        refuseEdit();
        return false;
    }

    // In bank mode the order goes to the listeners as sortPatches, and the entries are not touched
    // here.
    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.sortPatches (pane, order); });
    return true;
}

std::vector<int> MyTableviewModel::reorderEntries (int target, int zone, juce::SparseSet<int> selection)
{
    const int n = (int) entries.size();
    // k counts the selected positions across all ranges.
    int k = 0;

    for (int r = 0; r < selection.getNumRanges(); ++r)
        k += selection.getRange (r).getLength();

    if (k == 0 || n == 0 || target < 0 || target >= n)
        return {};

    // SparseSet keeps its ranges sorted, so first and last are the lowest and highest selected
    // positions.
    const int first = selection.getRange (0).getStart();
    const int last = selection.getRange (selection.getNumRanges() - 1).getEnd() - 1;

    if (first < 0 || last >= n)
        return {};

    std::vector<int> order;

    if (zone == 1 || zone == 2)
    {
        // Zone 1 inserts before the target and zone 2 after it.
        int insertAt = zone == 2 ? target + 1 : target;
        std::vector<int> selected, others;

        for (int i = 0; i < n; ++i)
            (selection.contains (i) ? selected : others).push_back (i);

        // insertAt counts positions in the full list, and taking the selection out removes k of
        // them when insertAt is at or past first. For example, with n 6, selection {1, 2}, target
        // 4 and zone 2, insertAt 5 becomes 3; others is {0, 3, 4, 5}, so the order is {0, 3, 4, 1,
        // 2, 5}.
        if (insertAt >= first)
            insertAt -= k;

        insertAt = juce::jlimit (0, (int) others.size(), insertAt);
        order = others;
        order.insert (order.begin() + insertAt, selected.begin(), selected.end());
    }
    else
    {
        // The swap's limits are the list's own length, not a bank's 128 slots.
        if (k > 1 && k > n - target)
        {
            // A block of k moved to the target needs k positions from the target on. For example,
            // with n 6 and k 3, target 4 leaves only 2 positions and is refused.
            postStatusText (BankEditTexts::swapRangeExceeded);
            return {};
        }

        // The swap is refused when a block before the selection reaches into it, when the target
        // lies strictly between the first and last selected, or when a block at or after first
        // runs past the end.
        if ((target < first && target + k > first)
            || (target > first && target < last)
            || (target >= first && target + k > n))
        {
            postStatusText (BankEditTexts::swapPositionNotAllowed);
            return {};
        }

        // Positions split into the selection, the non-selected positions among the k starting at
        // the target (which the selection displaces), and the rest.
        std::vector<int> selected, displaced, rest;

        for (int i = 0; i < n; ++i)
        {
            if (selection.contains (i))
                selected.push_back (i);
            else if (i >= target && i < target + k)
                displaced.push_back (i);
            else
                rest.push_back (i);
        }

        auto insertInto = [] (std::vector<int>& list, int index, const std::vector<int>& items)
        {
            index = juce::jlimit (0, (int) list.size(), index);
            list.insert (list.begin() + index, items.begin(), items.end());
        };

        order = rest;

        // The displaced entries go where the selection began and the selection goes to the target;
        // the insert nearer the front runs first so the later index still counts right. For
        // example, with n 6, selection {0, 1} and target 3: rest is {2, 5}, inserting displaced
        // {3, 4} at 0 gives {3, 4, 2, 5}, and inserting the selection at 3 gives {3, 4, 2, 0, 1,
        // 5}.
        if (target < first)
        {
            insertInto (order, target, selected);
            insertInto (order, first, displaced);
        }
        else
        {
            insertInto (order, first, displaced);
            insertInto (order, target, selected);
        }
    }

    // An order that does not hold exactly n positions is discarded.
    if ((int) order.size() != n)
        return {};

    // Only the names are permuted, the same way as in applyOrder.
    juce::StringArray names;

    for (auto position : order)
        names.add (getEntryName (position));

    for (int i = 0; i < n; ++i)
        setEntryName (i, names[i]);

    return order;
}

void MyTableviewModel::dropPatches (int target, int zone, int sourceKind, juce::SparseSet<int> selection, juce::Component* source)
{
    if (! editable)
    {
        refuseEdit();
        return;
    }

    // Kind 0 is a drag within this view: zones 1 and 2 insert, and zone 0 swaps.
    if (sourceKind == 0)
    {
        if (zone == 1 || zone == 2)
            listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.insertPatches (pane, target, zone, selection); });
        else
            listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.swapPatches (pane, target, selection); });

        return;
    }

    // Kinds 1 and 2 copy from another tiles view or a list, naming its pane; other kinds are
    // ignored.
    if (sourceKind != 1 && sourceKind != 2)
        return;

    const auto sourcePane = sourcePaneOf (source);
    listeners.call ([&] (MyTableviewBoxModel_Listener& l) { l.copyPatches (pane, target, zone, selection, sourcePane); });
}

int MyTableviewModel::sourcePaneOf (juce::Component* source) const
{
    if (source == nullptr)
        return -1;

    // A list row counts only when it is named "list" and its list has a model.
    if (auto* list = source->findParentComponentOfClass<MyTableListComponent>())
        if (source->getName() == "list" && list->model != nullptr)
            return list->model->pane;

    // The source may be a tiles view itself or a tile inside one; the result is -1 when no pane is
    // found.
    if (auto* tiles = dynamic_cast<MyTableviewBox*> (source))
        return tiles->model != nullptr ? tiles->model->pane : -1;

    if (auto* tiles = source->findParentComponentOfClass<MyTableviewBox>())
        return tiles->model != nullptr ? tiles->model->pane : -1;

    return -1;
}

int MyTableviewModel::dropZoneAt (juce::Point<int> p, int width, int height)
{
    // The top quarter is zone 1 and the bottom quarter zone 2. With height 40, y from 0 to 9 gives
    // 1 and y from 30 to 39 gives 2; the middle and points outside give 0.
    if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height / 4)
        return 1;

    if (juce::Rectangle<int> (0, height * 3 / 4, width, height / 4).contains (p))
        return 2;

    return 0;
}

//==============================================================================
void MyTableviewModel::paintTile (juce::Graphics& g, int slot, int width, int height, bool,
                                  bool dragOver, int dropZone, juce::Component&)
{
    const auto name = getEntryName (slot);

    if (dragOver)
    {
        // An insert zone draws a green line on the tile's top or bottom edge, and zone 0 draws a
        // red frame.
        if (dropZone == 1 || dropZone == 2)
        {
            const float y = dropZone == 2 ? (float) height : 0.0f;
            g.setColour (juce::Colour (0xff008000));
            g.drawLine (0.0f, y, (float) width, y, 3.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xffff0000));
            g.drawRect (0, 0, width, height, 3);
        }
    }

    // The text uses the tiles view's colour, which setEditable switches between white and black.
    g.setColour (tilesView != nullptr ? tilesView->textColour : juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (14.0f));

    // Names of up to 8 characters take one line. Longer names are split into two lines, drawn at
    // offsets of -10 and half the height minus 10.
    if (name.length() <= 8)
    {
        g.drawFittedText (name, 2, 0, width - 2, height, juce::Justification::centredLeft, 2, 0.0f);
        return;
    }

    juce::String line1, line2;
    splitTileName (name, line1, line2);
    g.drawFittedText (line1, 2, -10, width - 2, height, juce::Justification::centredLeft, 2, 0.0f);
    g.drawFittedText (line2, 2, height / 2 - 10, width - 2, height, juce::Justification::centredLeft, 2, 0.0f);
}

void MyTableviewModel::splitTileName (const juce::String& name, juce::String& line1, juce::String& line2)
{
    // At most 16 bytes, cut between characters, then padded to 16 characters.
    auto text = limitUtf8Length (name, 16);

    // Padding to 16 characters lets positions 7 to 15 be read for every name.
    while (text.length() < 16)
        text << ' ';

    text = text.substring (0, 16);
    auto at = [&text] (int i) { return text[i]; };

    if (at (7) == ' ')
    {
        line1 = text.substring (0, 8);
        line2 = text.substring (8, 16);
    }
    else if (at (8) == ' ')
    {
        line1 = text.substring (0, 8);
        line2 = text.substring (9, 16);

        while (line2.length() > 1 && line2[0] == ' ')
            line2 = line2.substring (1);
    }
    else if (at (15) != ' ' || text.indexOfChar (' ') > 7)
    {
        // A name that fills all 16 characters, or whose first space lies past position 7, is cut
        // hard after 8.
        line1 = text.substring (0, 8);
        line2 = text.substring (8, 16);
    }
    else
    {
        int d = 7;

        for (int i = 6; i >= 1; --i)
        {
            if (at (i) == ' ')
            {
                d = 7 - i;
                break;
            }
        }

        int t = 0;

        for (int i = 15; i >= 9 && at (i) == ' '; --i)
            ++t;

        if (d > t)
        {
            line1 = text.substring (0, 8);
            line2 = text.substring (8, 16);
        }
        else
        {
            // For example, with "Warm Strings" the space at 4 gives d 3 and the spaces at 12 to 15
            // give t 4, so the lines become "Warm" and "Strings", each padded to 8.
            line1 = text.substring (0, 8 - d);
            line2 = text.substring (8 - d, 16 - d);
        }
    }

    line1 = line1.paddedRight (' ', 8);
    line2 = line2.paddedRight (' ', 8);
}

//==============================================================================
const MyTableviewModel::PatchEntry* MyTableviewModel::findEntry (int slot) const
{
    // A linear search by slot; the result is null when no entry exists.
    for (auto& entry : entries)
        if (entry.slot == slot)
            return &entry;

    return nullptr;
}

MyTableviewModel::PatchEntry& MyTableviewModel::entryFor (int slot)
{
    for (auto& entry : entries)
        if (entry.slot == slot)
            return entry;

    // A missing slot gets a new entry appended, so every setter also creates entries.
    entries.push_back ({});
    entries.back().slot = slot;
    return entries.back();
}

juce::String MyTableviewModel::getEntryName (int slot) const
{
    auto* entry = findEntry (slot);
    return entry != nullptr ? entry->name : juce::String();
}

std::string MyTableviewModel::getEntryCategory (int slot) const
{
    auto* entry = findEntry (slot);
    return entry != nullptr ? entry->category : std::string();
}

int MyTableviewModel::getEntryColour (int slot) const
{
    auto* entry = findEntry (slot);
    // A slot without an entry reports colour 1.
    return entry != nullptr ? entry->colour : 1;
}

juce::String MyTableviewModel::getEntryDesigner (int slot) const
{
    auto* entry = findEntry (slot);
    return entry != nullptr ? entry->designer : juce::String();
}

juce::String MyTableviewModel::getEntryPartName (int slot, bool upper) const
{
    for (auto& part : upper ? upperNames : lowerNames)
        if (part.slot == slot)
            return part.name;

    return {};
}

void MyTableviewModel::setEntryName (int slot, const juce::String& name)           { entryFor (slot).name = name; }
void MyTableviewModel::setEntryCategory (int slot, const std::string& category)    { entryFor (slot).category = category; }
// The colour is cut to 16 bits here as well.
void MyTableviewModel::setEntryColour (int slot, int colour)                       { entryFor (slot).colour = (uint16_t) colour; }
void MyTableviewModel::setEntryDesigner (int slot, const juce::String& designer)   { entryFor (slot).designer = designer; }

void MyTableviewModel::setEntryPartName (int slot, const juce::String& name, bool upper)
{
    auto& parts = upper ? upperNames : lowerNames;

    for (auto& part : parts)
    {
        if (part.slot == slot)
        {
            part.name = name;
            return;
        }
    }

    // A part name is updated in place, or else appended, so each list keeps at most one name per
    // slot.
    parts.push_back ({ slot, name });
}
