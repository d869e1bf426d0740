/*
 * Builds one browser pane: a location bar and search bar on top, a tiles view and a list view that
 * follow the same bank slot manager and favourites, and three buttons in the bottom strip. The
 * constructor fills the location menu from the line's Patch folder, seeds the remembered location
 * of each kind, loads the two file paths of the current line from the settings, and installs
 * runKeyJob so key commands run on a wait window's thread. Key presses become select-all, arrow
 * moves in the visible view, or the bound callbacks. Bank mode and source changes all pass through
 * sourceChanged, which rebuilds the location bar.
 */
#include "MyPatchBrowserv2.h"

#include "banks/manager/BankDatManager.h"
#include "banks/files/FavFile.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"
#include "banks/files/UserFolders.h"
#include "browser/RememberedPaths.h"
#include "link/unit/UnitOperations.h"

namespace
{
// Posted by keyPressed for every key while the favourites list is shown.
const char* const favouritesRefusal = "This action is not allowed in the Favorites list.";

// With pictures the button gets the pane look with caption and tooltip; without, it gets only the
// tooltip and no caption, as the tooltip-only button below does.
std::unique_ptr<MyImageButton> makePaneButton (const juce::String& caption, const juce::String& tooltip,
                                               juce::Rectangle<int> bounds, bool withPictures)
{
    auto button = std::make_unique<MyImageButton>();
    if (withPictures)
        button->setPaneButtonLook (caption, tooltip);
    else
        button->setTooltip (tooltip);
    button->setBounds (bounds);
    return button;
}
}

MyPatchBrowserv2::MyPatchBrowserv2 (PatchBrowser_callback* ownerToUse, bool left)
    : owner (ownerToUse), isLeft (left)
{
    // The pane has a fixed size and every child has fixed bounds: the location bar on top, the
    // search bar below it, and the views from y 85.
    setSize (672, 714);

    locationBar = std::make_unique<MyPathCombobox_v2>();
    locationBar->setBounds (0, 8, 656, 28);
    locationBar->addListener (this);
    addAndMakeVisible (*locationBar);

    searchBar = std::make_unique<MySearchComponent_v2>();
    searchBar->setBounds (0, 43, 656, 40);
    searchBar->addListener (this);
    addAndMakeVisible (*searchBar);

    auto* manager = BankDatManager::getInstance();
    auto* favourites = owner != nullptr ? owner->getFavourites() : nullptr;

    tilesView = std::make_unique<MyTableviewBox>();
    tilesView->setBounds (0, 85, 672, 629);
    // Each view gets its own model that is given that view and a null for the other, so one model
    // never drives both views.
    tilesView->model = std::make_unique<MyTableviewModel> (tilesView.get(), nullptr);
    addAndMakeVisible (*tilesView);

    // Built while bankMode is still 0, so the menu lists single-bank files.
    scanBankFolder (patchFolder(), *locationBar->pathCombo.getRootMenu());

    tilesView->model->follow (manager, favourites);

    listView = std::make_unique<MyTableListComponent>();
    // 32 pixels shorter than the tiles view, which leaves the strip from y 686 to 714 for the
    // buttons that are shown only with the list view.
    listView->setBounds (0, 85, 672, 597);
    listView->model = std::make_unique<MyTableviewModel> (nullptr, listView.get());
    listView->addListener (this);
    // Hidden until viewTypeChanged selects the list view.
    addChildComponent (*listView);
    listView->model->follow (manager, favourites);

    // Apply Order and Reset share the same bounds; the list view turns each on or off through
    // setApplyOrderVisible and setResetVisible.
    applyOrderButton = makePaneButton ("APPLY;ORDER", "Apply Order - Apply the order change.", { 604, 686, 68, 28 }, true);
    applyOrderButton->addListener (this);
    addChildComponent (*applyOrderButton);

    resetButton = makePaneButton ("RESET", "Reset - Reset the list and Find By field.", { 604, 686, 68, 28 }, true);
    resetButton->addListener (this);
    addChildComponent (*resetButton);

    hiddenButton = makePaneButton ({}, isLeft ? "Hail Tarqa!"
                                              : "You only need the Owner's Manual, right? Press the ORVEK logo if you agree.",
                                   { 300, 686, 68, 28 }, false);
    hiddenButton->addListener (this);
    addChildComponent (*hiddenButton);

    // Instrument bank kinds start at bank 0, so the first instrument bank is chosen by default;
    // other kinds use -1, meaning no bank.
    for (int kind = 0; kind < 8; ++kind)
    {
        rememberedLocations[(size_t) kind].kind = kind;
        rememberedLocations[(size_t) kind].bank = LocationRecord::isUnitKind (kind) ? 0 : -1;
    }

    // Only the current line's paths; the other line's fill when it is first shown.
    const int singleFiles = LinePolicy::current().firstLocationKind();

    // The single-file kind and the multi-file kind two above it; a kind without a setting keeps an
    // empty path.
    for (const int kind : { singleFiles, singleFiles + 2 })
        if (const auto* setting = RememberedPaths::settingFor (kind, isLeft))
            rememberedLocations[(size_t) kind].path = setting->get();

    // The job is moved into a new window whose thread runs it, and the window stays alive through
    // waitWindow until the next key job replaces it.
    runKeyJob = [this] (std::function<void()> job)
    {
        auto window = std::make_shared<CommonWaitWindow>();
        window->job = std::move (job);
        waitWindow = window;   // releases the previous window
        window->launchThread();
    };
}

MyPatchBrowserv2::~MyPatchBrowserv2()
{
    // The last wait window is let go before the child components are destroyed.
    waitWindow = nullptr;
    if (searchBar != nullptr)
        searchBar->removeListener (this);
    if (locationBar != nullptr)
        locationBar->removeListener (this);
}

juce::String MyPatchBrowserv2::patchFolder() const
{
    return getFolderPath (getLineFolders(), FolderKeys::patch);
}

int MyPatchBrowserv2::currentFileKind() const
{
    // Example: if the line's first location kind is 4, single mode gives 4 and multi mode
    // (bankMode 1) gives 6.
    return LinePolicy::current().firstLocationKind() + (bankMode == 1 ? 2 : 0);
}

void MyPatchBrowserv2::resized()
{
    // Only the tiles view is told to lay itself out again, since all children keep fixed bounds.
    if (tilesView != nullptr)
        tilesView->resized();
}

//==============================================================================
bool MyPatchBrowserv2::keyPressed (const juce::KeyPress& key)
{
    // Every key is refused here; returning false lets the key pass on to the parent components.
    if (showingFavourites)
    {
        postStatusText (favouritesRefusal);
        return false;
    }

    // Keys are matched by their text description, so each shortcut is listed once with ctrl and
    // once with command.
    const auto text = key.getTextDescription();

    if (text == "ctrl + A" || text == "command + A")
    {
        if (tilesView->isVisible())
        {
            // The other pane's selection is cleared before all tiles are selected; the list view's
            // select-all does no such clearing.
            tilesView->model->clearOtherBrowserSelection();
            tilesView->selectAll();
            return true;
        }
        if (listView->isVisible())
        {
            listView->selectAll();
            return true;
        }
        // Select-all is not consumed when neither view is shown.
        return false;
    }

    // Copy, paste, cut and delete go through startKeyJob to the wait window's thread; rename is
    // called directly on the message thread.
    if (text == "ctrl + C" || text == "command + C")
        startKeyJob (copyCallback);
    else if (text == "ctrl + V" || text == "command + V")
        startKeyJob (pasteCallback);
    else if (text == "ctrl + X" || text == "command + X")
        startKeyJob (cutCallback);
    else if (text == "backspace" || text == "delete")
        startKeyJob (deleteCallback);
    else if (text == "ctrl + R" || text == "command + R" || text == "return")
    {
        if (renameCallback)
            renameCallback();
    }
    else if (text == "cursor up")
        moveSelection (1);
    else if (text == "cursor down")
        moveSelection (2);
    else if (text == "cursor left")
        moveSelection (3);
    else if (text == "cursor right")
        moveSelection (4);
    else
        return false;

    // Every key matched above is consumed, even when its callback is not bound yet.
    return true;
}

void MyPatchBrowserv2::startKeyJob (const std::function<void()>& command)
{
    // Before the controller binds the panes there is nothing to run.
    if (command && runKeyJob)
        runKeyJob (command);
}

void MyPatchBrowserv2::moveSelection (int direction)
{
    // The tiles view takes the move when both views are visible.
    if (tilesView->isVisible())
        tilesView->moveSelection (direction);
    else if (listView->isVisible())
        listView->moveSelection (direction);
}

bool MyPatchBrowserv2::isListOrderPending() const
{
    return listView->isVisible() && listView->orderChanged;
}

//==============================================================================
void MyPatchBrowserv2::viewTypeChanged (int type)
{
    // Nothing changes when the view that should be visible already is; any type other than 1 shows
    // the tiles view.
    if ((type == 1) == listView->isVisible() && (type == 0) == tilesView->isVisible())
        return;

    if (type == 1)
    {
        tilesView->setVisible (false);
        listView->setVisible (true);
        hiddenButton->setVisible (true);
        // Apply Order reappears only if the list still holds an order not applied yet, and Reset
        // only in search mode 1.
        applyOrderButton->setVisible (listView->orderChanged);
        resetButton->setVisible (listView->searchMode == 1);
    }
    else
    {
        tilesView->setVisible (true);
        listView->setVisible (false);
        applyOrderButton->setVisible (false);
        hiddenButton->setVisible (false);
        resetButton->setVisible (false);
    }
}

void MyPatchBrowserv2::searchRequested (int kind, juce::String text, int colour)
{
    // Only the list view searches; the tiles view is not filtered.
    listView->search (kind, text, colour);
}

void MyPatchBrowserv2::buttonClicked (juce::Button* button)
{
    if (button == applyOrderButton.get())
    {
        listView->startApplyOrder();
    }
    else if (button == resetButton.get())
    {
        listView->clearSearch();
    }
}

void MyPatchBrowserv2::setApplyOrderVisible (bool visible)
{
    applyOrderButton->setVisible (visible);
}

void MyPatchBrowserv2::setResetVisible (bool visible)
{
    resetButton->setVisible (visible);
}

void MyPatchBrowserv2::favouritesReordered (std::vector<int> order)
{
    auto* favourites = owner != nullptr ? owner->getFavourites() : nullptr;
    // An order whose length differs from the favourites' id count is ignored, as is one that
    // reorder refuses.
    if (favourites == nullptr || order.size() != favourites->ids.size())
        return;

    if (! favourites->reorder (order))
        return;

    // The new order is sent to the instrument before listeners are told about the resolved
    // favourites.
    unitSendFavourites (favourites->ids, true);
    favourites->callListeners (favourites->resolved);
}

//==============================================================================
void MyPatchBrowserv2::setBankMode (int mode)
{
    // bankMode is set first because sourceChanged, through currentFileKind, builds the location
    // bar for the new mode.
    bankMode = mode;
    sourceChanged (source);
    tilesView->setWantsKeyboardFocus (true);
    listView->setWantsKeyboardFocus (true);
    // The list view is in multi mode exactly when bank mode is 1.
    listView->multi = (mode == 1);
    searchBar->refreshCategoryList (MyTableListComponent::lineCategories (mode == 1));
}

void MyPatchBrowserv2::resetToComputerSource()
{
    // Forces the computer source, whatever source was shown.
    sourceChanged (0);
    searchBar->refreshCategoryList (MyTableListComponent::lineCategories (bankMode == 1));
}

void MyPatchBrowserv2::reloadSource()
{
    // Re-runs the current source; for the instrument source this asks for the bank list again
    // instead of redrawing at once.
    sourceChanged (source);
    searchBar->refreshCategoryList (MyTableListComponent::lineCategories (bankMode == 1));
}

void MyPatchBrowserv2::updateSourceTooltip()
{
    searchBar->viewSwitch.repaint();
    locationBar->sourceSwitch.setTooltip ("Computer/" + LinePolicy::current().displayName()
                                          + " Selector - Select the source to browse.");
    locationBar->sourceSwitch.repaint();
}
