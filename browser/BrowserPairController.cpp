/*
 * Runs the patch commands that act across the two browser panes. visibleViewOf takes one pane's
 * shown view (tiles first, then list) together with its selected slot numbers. checkedSelection
 * applies the refusals that copy and cut share. The chosen view's table model then does the edit
 * by slot number. Every selection clearing goes through postClearSelection, which posts to the
 * message thread and skips a view that has gone away. Until bindBrowsers runs, left and right are
 * null: the commands only post a status text and the refresh methods do nothing.
 */
#include "BrowserPairController.h"

#include "BankCommands.h"
#include "MyPatchBrowserv2.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"

// The callbacks installed by bindBrowsers call this global instance rather than capturing a
// pointer.
BrowserPairController theBrowserPair;

namespace
{
/** The view a command reads in one pane: the tiles when they show, else the
    list when it shows, else none. */
struct PaneView
{
    // Null, like model, when neither view of the pane is visible; commands test this to see
    // whether a view was chosen.
    juce::Component* view = nullptr;
    MyTableviewModel* model = nullptr;
    juce::SparseSet<int> slots;      // slot numbers, whatever the list's order or search
    bool isList = false;

    // Adds up the lengths of the selection's ranges. For example, slots {3,4,5,9} are held as the
    // ranges [3,6) and [9,10), so the count is 3 + 1 = 4.
    int count() const
    {
        int total = 0;
        for (int i = 0; i < slots.getNumRanges(); ++i)
            total += slots.getRange (i).getLength();
        return total;
    }
};

// Tiles are tested first, so when both views report visible the tiles win. A null pane gives an
// empty view with a count of 0.
PaneView visibleViewOf (MyPatchBrowserv2* pane)
{
    PaneView v;

    if (pane == nullptr)
        return v;

    if (pane->tilesView->isVisible())
    {
        v.view = pane->tilesView.get();
        v.model = pane->tilesView->model.get();
        v.slots = pane->tilesView->getSelectedSlots();
    }
    else if (pane->listView->isVisible())
    {
        v.view = pane->listView.get();
        v.model = pane->listView->model.get();
        v.slots = pane->listView->getSelectedSlots();
        v.isList = true;
    }

    return v;
}

/** Clears a view's selection on the message thread, whichever thread asks. */
void postClearSelection (juce::Component* view)
{
    // The SafePointer turns null if the view is deleted before the call runs. The dynamic_cast
    // chooses the concrete view's clearSelection, and any other component type is ignored.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (view)]
    {
        if (auto* tiles = dynamic_cast<MyTableviewBox*> (safe.getComponent()))
            tiles->clearSelection();
        else if (auto* list = dynamic_cast<MyTableListComponent*> (safe.getComponent()))
            list->clearSelection();
    });
}

// Clears both views of the pane, whichever one is shown, so a hidden view keeps no stale
// selection.
void postClearPane (MyPatchBrowserv2* pane)
{
    if (pane != nullptr)
    {
        postClearSelection (pane->tilesView.get());
        postClearSelection (pane->listView.get());
    }
}

// For example, the verb "cut" gives "It is not possible to cut an internal <line display name>
// patch."
juce::String internalPatchText (const char* verb)
{
    return juce::String ("It is not possible to ") + verb + " an internal "
         + LinePolicy::current().displayName() + " patch.";
}

// Unit kinds are the odd kinds below 8, so the favourites kind 8 does not count as an instrument
// bank here.
bool showsInstrumentBank (const MyPatchBrowserv2& pane)
{
    return LocationRecord::isUnitKind (pane.currentLocation.kind);
}

/** The checks copy and cut share; the view to use, or none after a refusal. */
PaneView checkedSelection (MyPatchBrowserv2* left, MyPatchBrowserv2* right, MyPatchBrowserv2*& pane)
{
    // The checks run in a fixed order: nothing selected, selections in both panes, favourites,
    // then a pending list order. The out-parameter pane is set only once exactly one pane has a
    // selection. A refusal returns a default PaneView, whose null model is what callers test.
    const auto l = visibleViewOf (left), r = visibleViewOf (right);

    if (l.count() == 0 && r.count() == 0)
    {
        postStatusText (BrowserPairController::selectPatchesText);
        return {};
    }

    if (l.count() > 0 && r.count() > 0)
    {
        postStatusText (BrowserPairController::selectInOneBrowserText);
        return {};
    }

    pane = l.count() > 0 ? left : right;

    if (pane->showingFavourites)
    {
        postStatusText (BrowserPairController::favouritesRefusedText);
        return {};
    }

    const auto chosen = l.count() > 0 ? l : r;

    // Only the list view can have a pending order, so a tiles selection skips this check.
    if (chosen.isList && pane->isListOrderPending())
    {
        postStatusText (BrowserPairController::listOrderText);
        return {};
    }

    return chosen;
}
} // namespace

// Precondition: each non-null pane has both views and their models, since the models are
// dereferenced without a check. A null pane is skipped.
void BrowserPairController::bindBrowsers (MyPatchBrowserv2* leftPane, MyPatchBrowserv2* rightPane)
{
    left = leftPane;
    right = rightPane;

    for (auto* pane : { left, right })
    {
        if (pane == nullptr)
            continue;

        pane->setBankMode (bankMode);
        pane->copyCallback = [] { theBrowserPair.copySelection(); };
        pane->pasteCallback = [] { theBrowserPair.pasteSelection(); };
        pane->cutCallback = [] { theBrowserPair.cutSelection(); };
        pane->deleteCallback = [] { theBrowserPair.deleteSelection(); };
        pane->renameCallback = [] { theBrowserPair.renameSelectedPatch(); };

        for (auto* model : { pane->tilesView->model.get(), pane->listView->model.get() })
        {
            // The static function receives callbackUserData back as its controller argument, which
            // lets a model reach this instance.
            model->clearOtherSelectionCallback = &BrowserPairController::clearOtherBrowserSelection;
            model->callbackUserData = this;
        }
    }
}

void BrowserPairController::copySelection()
{
    MyPatchBrowserv2* pane = nullptr;
    const auto chosen = checkedSelection (left, right, pane);

    if (chosen.model == nullptr)
        return;

    chosen.model->copySlots (chosen.slots);
    // The selection is cleared only after the slots have been handed to copySlots.
    postClearSelection (chosen.view);
}

void BrowserPairController::cutSelection()
{
    MyPatchBrowserv2* pane = nullptr;
    const auto chosen = checkedSelection (left, right, pane);

    if (chosen.model == nullptr)
        return;

    // Cut adds refusals that copy does not have: instrument banks and models that are not editable
    // cannot lose patches.
    if (showsInstrumentBank (*pane))
    {
        postStatusText (internalPatchText ("cut"));
        return;
    }

    if (! chosen.model->editable)
    {
        postStatusText (factoryDataText);
        return;
    }

    // The copy reads the slots before deleteSlots removes them; reversing the two calls would copy
    // emptied slots.
    chosen.model->copySlots (chosen.slots);
    chosen.model->deleteSlots (chosen.slots);
    postClearSelection (chosen.view);
}

void BrowserPairController::pasteSelection()
{
    const auto l = visibleViewOf (left), r = visibleViewOf (right);

    // Paste does its own checks instead of using checkedSelection, because on these two refusals
    // it also empties both panes.
    if (l.count() == 0 && r.count() == 0)
    {
        postStatusText (selectSlotToPasteText);
        postClearPane (left);
        postClearPane (right);
        return;
    }

    if (l.count() > 0 && r.count() > 0)
    {
        postStatusText ("Please select in one browser");
        postClearPane (left);
        postClearPane (right);
        return;
    }

    auto* pane = l.count() > 0 ? left : right;
    // Binds to l or r without a copy; both are locals that live until the end of the method.
    const auto& chosen = l.count() > 0 ? l : r;

    if (pane->showingFavourites)
    {
        postStatusText (favouritesRefusedText);
        return;
    }

    if (chosen.isList && pane->isListOrderPending())
    {
        postStatusText (listOrderText);
        return;
    }

    // SparseSet keeps values in order, so slots[0] is the lowest selected slot. For example,
    // selecting 5, 6 and 7 gives pasteAt (5, 3).
    chosen.model->pasteAt (chosen.slots[0], chosen.count());
    postClearPane (left);
    postClearPane (right);
}

void BrowserPairController::deleteSelection()
{
    bool anySelection = false;

    // Unlike copy and cut, delete acts on both panes in one call. A refusal returns from the whole
    // command, so the left pane may already have been deleted from when the right one is refused.
    for (auto* pane : { left, right })
    {
        const auto chosen = visibleViewOf (pane);

        if (chosen.count() == 0)
            continue;

        anySelection = true;

        // The favourites and list-order refusals apply only to the list view; a tiles selection
        // goes straight to the editable test.
        if (chosen.isList)
        {
            if (pane->showingFavourites)
            {
                postStatusText (favouritesRefusedText);
                return;
            }

            if (pane->isListOrderPending())
            {
                postStatusText (listOrderText);
                return;
            }
        }

        // A model that is not editable posts the internal-patch text for a parts bank and the
        // factory text otherwise. Either way its selection is still cleared.
        if (chosen.model->editable)
            chosen.model->deleteSlots (chosen.slots);
        else
            postStatusText (chosen.model->partsBank ? internalPatchText ("delete") : juce::String (factoryDataText));

        postClearSelection (chosen.view);
    }

    if (! anySelection)
        postStatusText (selectSlotsToDeleteText);
}

void BrowserPairController::renameSelectedPatch()
{
    const auto l = visibleViewOf (left), r = visibleViewOf (right);

    // Exactly one slot must be selected across both panes. For example, one slot in each pane
    // gives 2 and is refused.
    if (l.count() + r.count() != 1)
    {
        postStatusText (selectOnePatchToRenameText);
        return;
    }

    auto* pane = l.count() == 1 ? left : right;
    const auto& chosen = l.count() == 1 ? l : r;

    if (pane->showingFavourites)
    {
        postStatusText (favouritesRefusedText);
        return;
    }

    chosen.model->renameSlot (chosen.slots[0]);

    // After renameSlot, the view is raised and given keyboard focus.
    if (chosen.view != nullptr)
    {
        chosen.view->toFront (true);
        chosen.view->grabKeyboardFocus();
    }
}

void BrowserPairController::createNewBank (int type)
{
    // An empty path means the chooser was cancelled, so no reload is needed.
    if (createBankFile (type).isEmpty())
        return;

    // The reload is posted so that it runs after createBankFile has returned.
    juce::MessageManager::callAsync ([] { theBrowserPair.refreshComputerBrowsers(); });
}

void BrowserPairController::refreshInstrumentBrowsers()
{
    // Both panes must be bound. Source 1 marks a pane showing the instrument.
    if (left == nullptr || right == nullptr)
        return;

    for (auto* pane : { left, right })
        if (pane->source == 1)
            pane->reloadSource();
}

void BrowserPairController::refreshComputerBrowsers()
{
    // Source 0 marks a pane showing the computer.
    if (left == nullptr || right == nullptr)
        return;

    for (auto* pane : { left, right })
        if (pane->source == 0)
            pane->reloadSource();
}

void BrowserPairController::clearTilesSelections()
{
    for (auto* pane : { left, right })
        if (pane != nullptr)
            postClearSelection (pane->tilesView.get());
}

void BrowserPairController::clearOtherBrowserSelection (void* controller, MyTableviewModel* model)
{
    auto* pair = static_cast<BrowserPairController*> (controller);

    if (pair == nullptr || pair->left == nullptr || pair->right == nullptr)
        return;

    // Only the left pane's two models count as "from left"; any other model is taken as the right
    // pane's, so the left pane is cleared.
    const bool fromLeft = model == pair->left->tilesView->model.get() || model == pair->left->listView->model.get();
    postClearPane (fromLeft ? pair->right : pair->left);
}
