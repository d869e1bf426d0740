// Where a browser pane gets its bank from: the bank files under the line's
// Patch folder, the instrument's banks, and the instrument's favourites list.

#include "MyPatchBrowserv2.h"

#include "banks/manager/BankDatManager.h"
#include "banks/files/FactoryFiles.h"
#include "banks/files/FavFile.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/UserFolders.h"
#include "browser/RememberedPaths.h"
#include "link/unit/UnitOperations.h"

namespace
{
// Deeper folder trees are not offered; this also ends a loop of folder links.
constexpr int maxFolderDepth = 16;

// Only the four bank-file location kinds have a file listing kind; instrument banks, favourites
// and any other value give -1.
int listingKind (int locationKind)
{
    switch (locationKind)
    {
        case LocationRecord::tarqaSingleFile:  return BankFileKind::tarqaSingle;
        case LocationRecord::tarqaMultiFile:   return BankFileKind::tarqaMulti;
        case LocationRecord::mordaSingleFile:  return BankFileKind::mordaSingle;
        case LocationRecord::mordaMultiFile:   return BankFileKind::mordaMulti;
        default: return -1;
    }
}

juce::String demoFileName (int locationKind)
{
    // "demo" followed by the bank file extension of the kind, so each line and mode gets its own
    // demo file type.
    return "demo" + getBankFileExtension (listingKind (locationKind));
}

/** Whether the folder named folderPath holds path at any depth; case is ignored. */
bool liesInside (const juce::String& path, const juce::String& folderPath)
{
    // Empty or relative paths, or a relative folder, are never inside anything.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File::isAbsolutePath (folderPath))
        return false;

    // Walks up from the parent of path and compares full path names, ignoring case, until a match
    // or the root. Example: path /a/b/c.bnk with folder /a checks /a/b, then /a, and returns true;
    // a path equal to the folder itself is never inside it.
    const auto folderText = juce::File (folderPath).getFullPathName();
    for (auto parent = juce::File (path).getParentDirectory();; parent = parent.getParentDirectory())
    {
        if (parent.getFullPathName().equalsIgnoreCase (folderText))
            return true;
        if (parent.isRoot())
            return false;
    }
}
}

// Maps 0 to 7 to "Bank A" to "Bank H", 8 to 12 to "Bank M1-U" to "Bank M5-U", and 13 to 17 to
// "Bank M1-L" to "Bank M5-L". Example: 9 gives "Bank M2-U" and 15 gives "Bank M3-L"; anything else
// gives "error".
juce::String MyPatchBrowserv2::getUnitBankLabel (int index)
{
    if (index >= 0 && index <= 7)
        return "Bank " + juce::String::charToString ((juce::juce_wchar) ('A' + index));
    if (index >= 8 && index <= 12)
        return "Bank M" + juce::String (index - 7) + "-U";
    if (index >= 13 && index <= 17)
        return "Bank M" + juce::String (index - 12) + "-L";
    return "error";
}

juce::String MyPatchBrowserv2::getMultiBankLabel (int index)
{
    // Maps 0 to 4 to "Bank M1" to "Bank M5"; anything else gives "error".
    if (index >= 0 && index <= 4)
        return "Bank M" + juce::String (index + 1);
    return "error";
}

//==============================================================================
void MyPatchBrowserv2::scanBankFolder (const juce::String& folder, juce::PopupMenu& menu, int depth)
{
    // The remembered file of the current kind decides which submenus are ticked; the tick needs
    // the file to exist now.
    const int kind = currentFileKind();
    const auto& remembered = rememberedLocations[(size_t) kind].path;
    const bool rememberedExists = juce::File::isAbsolutePath (remembered) && juce::File (remembered).existsAsFile();

    // At the depth limit no more subfolders are entered, but the files of the folder are still
    // listed.
    if (depth < maxFolderDepth)
    {
        for (const auto& subFolderPath : getBankFilePatterns (folder, false, BankFileKind::subFolders))
        {
            const juce::File subFolder (subFolderPath);
            // Folder links are not followed or offered.
            if (subFolder.isSymbolicLink())
                continue;

            juce::PopupMenu subMenu;
            // The submenu is filled before it is added, and it is added even when empty, so a
            // folder with no bank files still appears.
            scanBankFolder (subFolderPath, subMenu, depth + 1);
            menu.addSubMenu (subFolder.getFileName(), subMenu, true, juce::Image(),
                             rememberedExists && liesInside (remembered, subFolderPath));
        }
    }

    // Only existing files of this kind's listing are added; each gets the next item id through
    // addFileLocation.
    for (const auto& path : getBankFilePatterns (folder, false, listingKind (kind)))
        if (juce::File (path).existsAsFile())
            locationBar->addFileLocation (menu, path, kind);
}

void MyPatchBrowserv2::tickCurrentFile (const juce::String& path, const juce::String& folder, juce::PopupMenu& menu)
{
    // Maps each item's text to a child folder of folder, which matches how scanBankFolder names
    // submenus by folder name. Only submenus whose folder holds path are ticked, every other item
    // has its tick cleared, and submenus are visited recursively.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        auto& item = items.getItem();
        const auto itemFolder = juce::File (folder).getChildFile (item.text).getFullPathName();
        item.isTicked = item.subMenu != nullptr && liesInside (path, itemFolder);

        if (item.subMenu != nullptr)
            tickCurrentFile (path, itemFolder, *item.subMenu);
    }
}

//==============================================================================
void MyPatchBrowserv2::sourceChanged (int newSource)
{
    // Source 1 does not switch at once: it asks the instrument for its bank list, and
    // bankListReceived makes the switch. Without an owner, an instrument, or multi banks in multi
    // mode, nothing changes at all.
    if (newSource == 1)
    {
        if (owner == nullptr)
            return;

        if (! unitIsPresent())
            return;

        if (bankMode == 1 && ! unitHasMultiBanks())
            return;

        // The wish to return to the favourites is kept until the bank list
        // arrives: until then the pane still shows (and edits) a computer bank.
        waitingForBankList = true;
        unitRequestBankList();
        return;
    }

    // Leaving the favourites for the computer is noted so that the next switch to the instrument
    // reopens the favourites.
    if (showingFavourites)
        returnToFavourites = true;

    // Any source other than 1 is handled as the computer source.
    searchBar->setEnabled (true);
    searchBar->viewSwitch.setEnabled (true);
    // A bank list still on its way will be ignored by bankListReceived.
    waitingForBankList = false;
    source = 0;

    // The location bar is cleared before scanning, so item ids restart at 1.
    locationBar->clearLocations();
    scanBankFolder (patchFolder(), *locationBar->pathCombo.getRootMenu());

    locationBar->sourceSwitch.target = 0;
    locationBar->sourceSwitch.repaint();
    locationBar->revealButton.setEnabled (true);

    // The selection is sent asynchronously, so the chosen bank opens later in pathChanged.
    selectRememberedLocation();
}

void MyPatchBrowserv2::bankListReceived (juce::StringArray names)
{
    // Lists that were not asked for, such as a reply arriving after a switch back to the computer,
    // are dropped.
    if (! waitingForBankList)
        return;

    source = 1;
    waitingForBankList = false;
    if (returnToFavourites)
    {
        showingFavourites = true;
        returnToFavourites = false;
    }

    locationBar->sourceSwitch.target = 1;
    locationBar->sourceSwitch.repaint();
    locationBar->revealButton.setEnabled (false);
    locationBar->clearLocations();

    auto& menu = *locationBar->pathCombo.getRootMenu();
    const int count = names.size();

    // Multi mode offers one bank per i while 2i + 8 is below the name count. Example: 18 names
    // give i from 0 to 4, five banks M1 to M5; 13 names give three. The kind, currentFileKind() +
    // 1, is the instrument bank kind of the line and mode.
    if (bankMode == 1)
    {
        for (int i = 0; 2 * i + 8 < count; ++i)
            locationBar->addLocation (menu, i, getMultiBankLabel (i), currentFileKind() + 1);
    }
    else
    {
        // Labels are sorted by text, with stable order for equal ones, while each record keeps its
        // original index as its bank. Example: "Bank M1-L" (13) comes before "Bank M1-U" (8); the
        // names themselves are used only for their count.
        std::vector<std::pair<juce::String, int>> labels;
        for (int i = 0; i < count; ++i)
            labels.emplace_back (getUnitBankLabel (i), i);
        std::stable_sort (labels.begin(), labels.end(),
                          [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; });

        for (const auto& [label, index] : labels)
            locationBar->addLocation (menu, index, label, currentFileKind() + 1);
    }

    // The favourites entry is always last, and its bank field holds the name count.
    locationBar->addLocation (menu, count, "Favorites", LocationRecord::favouritesKind);
    selectRememberedLocation();
}

void MyPatchBrowserv2::favouriteBankListReceived (juce::StringArray names)
{
    auto* favourites = owner != nullptr ? owner->getFavourites() : nullptr;
    // Answers arriving when favourites are not shown are dropped.
    if (favourites == nullptr || ! showingFavourites)
        return;

    favourites->setBankNames (names);
    // One patch list is asked for per favourites bank name.
    unitRequestPatchLists (favourites, names.size());
}

void MyPatchBrowserv2::sourceReset()
{
    sourceChanged (0);
}

//==============================================================================
void MyPatchBrowserv2::releasePane()
{
    // paneIndex is set to -1 after release so the same slot is never released twice.
    if (paneIndex >= 0)
        BankDatManager::getInstance()->releasePane (paneIndex);
    paneIndex = -1;
}

void MyPatchBrowserv2::rememberFilePath (int kind, const juce::String& path)
{
    // The path is kept in memory, written to the kind's setting if it has one, and the settings
    // are saved on every call.
    rememberedLocations[(size_t) kind].path = path;
    if (const auto* setting = RememberedPaths::settingFor (kind, isLeft))
        setting->set (path);
    saveSettings();
}

void MyPatchBrowserv2::pathChanged (MyPathCombobox_v2* bar)
{
    // Id 0, meaning no item selected, is read as the first item.
    int id = bar->pathCombo.getSelectedId();
    if (id == 0)
        id = 1;

    const auto record = bar->getLocation (id);
    // Unknown ids leave the opened bank and the views as they were.
    if (record.itemId < 0)
    {
        // No such entry: nothing is shown as an instrument bank from here on.
        currentLocation = {};
        currentLocation.itemId = id;
        currentLocation.kind = -1;
        return;
    }
    currentLocation = record;

    const auto root = patchFolder();
    // Only file locations update the folder ticks; instrument banks and favourites keep the ticks
    // as they are.
    if (LocationRecord::isFileKind (record.kind))
        tickCurrentFile (record.path, root, *bar->pathCombo.getRootMenu());

    auto* manager = BankDatManager::getInstance();
    bool partsBank = false;

    switch (record.kind)
    {
        case LocationRecord::tarqaSingleFile: case LocationRecord::mordaSingleFile:
        case LocationRecord::tarqaMultiFile:  case LocationRecord::mordaMultiFile:
            // The label shows the path relative to the Patch folder, the path is saved, and the
            // old slot is freed before the file opens in a new one, multi files through
            // openMultiFile.
            rememberedLocations[(size_t) record.kind] = record;
            bar->setPathText (record.path, root);
            rememberFilePath (record.kind, record.path);
            releasePane();
            paneIndex = LocationRecord::isMultiKind (record.kind) ? manager->openMultiFile (record.path)
                                                                  : manager->openSingleFile (record.path);
            break;

        case LocationRecord::tarqaUnitSingle: case LocationRecord::mordaUnitSingle:
        {
            rememberedLocations[(size_t) record.kind] = record;
            const auto label = getUnitBankLabel (record.bank);
            bar->setPathText (label, root);
            // Banks 8 to 17 carry "-U" or "-L" in their labels; such parts banks are shown
            // read-only by showBankViews.
            partsBank = label.contains ("-U") || label.contains ("-L");
            releasePane();
            paneIndex = manager->openUnitSingleBank (record.bank);
            break;
        }

        case LocationRecord::tarqaUnitMulti: case LocationRecord::mordaUnitMulti:
            rememberedLocations[(size_t) record.kind] = record;
            bar->setPathText (getMultiBankLabel (record.bank), root);
            releasePane();
            paneIndex = manager->openUnitMultiBank (record.bank);
            break;

        case LocationRecord::favouritesKind:
        {
            // An empty root leaves "Favorites" as the label text.
            bar->setPathText ("Favorites", {});
            // No manager slot is held while favourites are shown, so paneIndex stays -1.
            releasePane();
            if (auto* favourites = owner != nullptr ? owner->getFavourites() : nullptr)
            {
                // The favourites are fetched and their names cleared before the favourites bank
                // list is asked for; favouriteBankListReceived handles the answer.
                unitGetFavourites (favourites);
                favourites->clearNames();
                unitRequestFavouriteBankList (favourites);
            }
            showFavouritesViews();
            return;
        }

        // Any other kind leaves the pane and views unchanged.
        default:
            return;
    }

    showBankViews (LocationRecord::isFileKind (record.kind), partsBank);
}

void MyPatchBrowserv2::showFavouritesViews()
{
    showingFavourites = true;
    // Favourites are always shown in the list view, with the view switch locked and Find By mode
    // on.
    searchBar->viewSwitch.setShowType (1);
    searchBar->viewSwitch.setEnabled (false);
    searchBar->setEnabled (true);
    searchBar->setFindByMode (true);
    listView->setFavouritesMode (true);
    tilesView->setEditable (true);
    listView->setEditable (true);
    // Pane -1 keeps both models from reading a manager slot.
    tilesView->model->pane = -1;
    listView->model->pane = -1;
}

void MyPatchBrowserv2::showBankViews (bool fileKind, bool partsBank)
{
    // File banks keep the search and the view switch; instrument banks force the tiles view and
    // disable searching.
    if (fileKind)
    {
        searchBar->viewSwitch.setEnabled (true);
        searchBar->setEnabled (true);
    }
    else
    {
        searchBar->viewSwitch.setShowType (0);
        searchBar->viewSwitch.setEnabled (false);
        searchBar->setEnabled (false);
    }

    // Leaving favourites also drops the list view's search mode and Find By mode.
    showingFavourites = false;
    listView->setFavouritesMode (false);
    listView->searchMode = 0;
    searchBar->setFindByMode (false);

    tilesView->model->pane = paneIndex;
    listView->model->pane = paneIndex;
    resetButton->setVisible (false);

    // A pane with no bank (the manager had no free pane) reads no bank fields.
    auto* manager = BankDatManager::getInstance();
    auto* bank = manager->getPaneBank (paneIndex);
    // A bank that will refuse edits looks read-only and offers none.
    const bool editable = bank != nullptr && ! bank->isFactory() && ! partsBank && ! manager->isPaneReadOnly (paneIndex);
    tilesView->setEditable (editable);
    listView->setEditable (editable);
    tilesView->model->partsBank = partsBank;
    listView->model->partsBank = partsBank;

    // Without a slot there is nothing to reload.
    if (paneIndex >= 0)
        manager->notifyPaneReloaded (paneIndex);
}

//==============================================================================
bool MyPatchBrowserv2::keepsRememberedFile (const juce::String& path) const
{
    // The file must exist at an absolute path.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    const auto& folders = getLineFolders();
    // Plain substring tests against the packs and user folder paths; a file anywhere else, such as
    // directly in the Patch folder, is replaced by a fallback.
    return path.contains (getFolderPath (folders, FolderKeys::packs))
        || path.contains (getFolderPath (folders, FolderKeys::user));
}

void MyPatchBrowserv2::selectRememberedLocation()
{
    const auto& locations = locationBar->getLocations();

    if (source == 1)
    {
        // The instrument bank kind of the current line and mode, and the bank remembered for it.
        const int unitKind = currentFileKind() + 1;
        const int wantedBank = rememberedLocations[(size_t) unitKind].bank;

        for (const auto& record : locations)
        {
            // When the line returns to the favourites and they were being shown, the favourites
            // entry is chosen; otherwise the entry with the remembered kind and bank is. With no
            // match nothing is selected.
            const bool matches = (LinePolicy::current().returnsToUnitFavourites() && showingFavourites)
                                     ? record.kind == LocationRecord::favouritesKind
                                     : (record.kind == unitKind && record.bank == wantedBank);
            if (matches)
            {
                locationBar->pathCombo.setSelectedId (record.itemId, juce::sendNotificationAsync);
                return;
            }
        }
        return;
    }

    const int kind = currentFileKind();
    auto path = rememberedLocations[(size_t) kind].path;

    // Fallback: the first bank file of the kind found under the user folder, else a newly created
    // demo file there; if the demo cannot be created, nothing is selected.
    if (! keepsRememberedFile (path))
    {
        const auto userFolder = getFolderPath (getLineFolders(), FolderKeys::user);
        const auto found = getBankFilePatterns (userFolder, true, listingKind (kind));

        if (! found.isEmpty())
        {
            path = found[0];
        }
        else
        {
            path = juce::File (userFolder).getChildFile (demoFileName (kind)).getFullPathName();
            if (! createEmptyBankFile (path))
                return;

            // The new demo bank is offered at once.
            locationBar->clearLocations();
            // The menu is rebuilt so the new demo file has an item to select.
            scanBankFolder (patchFolder(), *locationBar->pathCombo.getRootMenu());
        }
        // The fallback becomes the remembered path and is saved.
        rememberFilePath (kind, path);
    }

    // Only an item whose path equals the chosen one exactly is selected; the selection reaches
    // pathChanged asynchronously.
    for (const auto& record : locationBar->getLocations())
        if (record.path == path)
        {
            locationBar->pathCombo.setSelectedId (record.itemId, juce::sendNotificationAsync);
            return;
        }
}
