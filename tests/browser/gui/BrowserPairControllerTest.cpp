/*
 * Drives two real browser panes bound to the shared pair controller, once for each bank kind, and
 * checks that copy, cut, paste, delete and rename either reach the bank files or are refused with
 * the right status text. SetUp removes both lines' patch folders, writes bank A with four patches
 * and an empty bank B to the user folder, then builds the panes and binds them. Tests select tiles
 * or list rows, send keys or call controller commands, pump messages, and compare slot prints of
 * the files with A's original prints. TearDown unbinds the pair and deletes the singletons so each
 * kind starts fresh.
 */
#include "browser/BrowserPairController.h"
#include "browser/MyPatchBrowserv2.h"
#include "banks/manager/BankDatManager.h"
#include "banks/ManagerTestSupport.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UserFolders.h"
#include "fakes/ScriptedBankDialogs.h"
#include "link/unit/TarqaInfo.h"
#include "support/LineScope.h"
#include "support/PaneTesting.h"

#include <gtest/gtest.h>

using namespace managertest;

namespace
{
struct Owner : PatchBrowser_callback
{
    FavFile* getFavourites() override { return &favourites; }
    FavFile favourites;
};

/** Two real panes bound to the program's pair, each over its own bank file
    of the kind in Patch/User: "A" with patches in slots 0-3, "B" empty. Keys
    run their jobs at once; the status texts are recorded. */
class BrowserPair : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // The line follows the bank kind, and both lines' patch folders are removed so
        // createDataFolders builds them afresh.
        selectLine (isMorda (GetParam()));
        resetSettings();
        for (auto* folders : { &g_tarqaFolders, &g_mordaFolders })
            juce::File (getFolderPath (*folders, FolderKeys::patch)).deleteRecursively();
        ASSERT_TRUE (createDataFolders());

        const auto user = juce::File (getFolderPath (getLineFolders(), FolderKeys::user));
        fileA = user.getChildFile (juce::String ("A") + extensionOf (GetParam()));
        fileB = user.getChildFile (juce::String ("B") + extensionOf (GetParam()));
        // A holds patches in slots 0-3, each named from 10 + slot; B has none.
        writeBank (fileA, 4);
        writeBank (fileB, 0);

        left = makePane (true);
        right = makePane (false);
        // The pair is put in multi or single bank mode to match the files before it binds the
        // panes.
        theBrowserPair.bankMode = isMulti (GetParam()) ? 1 : 0;
        theBrowserPair.bindBrowsers (left.get(), right.get());
        flushMessages();
        // Only the right pane is pointed at B; the left one is expected to show A already, and
        // both are asserted before any test relies on them.
        choose (*right, fileB);
        ASSERT_EQ (shownPath (*left), fileA.getFullPathName());
        ASSERT_EQ (shownPath (*right), fileB.getFullPathName());
        // Every test compares A against these prints, taken before any edit.
        original = printsOfFile (fileA, isMulti (GetParam()));
    }

    void TearDown() override
    {
        theBrowserPair.bindBrowsers (nullptr, nullptr);
        theBrowserPair.bankMode = 0;
        left = nullptr;
        right = nullptr;
        BankDatManager::deleteInstance();
        TarqaInfo::deleteInstance();
        selectLine (false);
        resetSettings();
    }

    void writeBank (const juce::File& file, int patches)
    {
        std::unique_ptr<BankDatBase> bank;
        if (isMulti (GetParam()))
            bank = std::make_unique<MultiTarqaDat>();
        else
            bank = std::make_unique<TarqaDat>();
        // Slot s gets the number 10 + s, so among A's patches only slot 2 matches a search for 12.
        for (int slot = 0; slot < patches; ++slot)
            put (*bank, slot, 10 + slot);
        const bool saved = isMulti (GetParam()) ? static_cast<MultiTarqaDat&> (*bank).saveToFile (file.getFullPathName())
                                                : static_cast<TarqaDat&> (*bank).saveToFile (file.getFullPathName());
        ASSERT_TRUE (saved);
    }

    std::unique_ptr<MyPatchBrowserv2> makePane (bool isLeft)
    {
        auto pane = std::make_unique<MyPatchBrowserv2> (&owner, isLeft);
        pane->setBounds (0, 0, 672, 714);
        // Key handlers hand their work to runKeyJob; running it at once lets key () check the
        // result right after the press.
        pane->runKeyJob = [] (std::function<void()> job) { job(); };
        return pane;
    }

    std::vector<juce::String> printsOf (const juce::File& file) { return printsOfFile (file, isMulti (GetParam())); }

    static void key (MyPatchBrowserv2& pane, juce::juce_wchar c, bool ctrl = true)
    {
        // Ctrl is held by default for the C and V shortcuts; Delete is sent with ctrl off.
        pane.keyPressed (juce::KeyPress (c, ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys(), 0));
        flushMessages();
    }

    static void showList (MyPatchBrowserv2& pane)
    {
        // Show type 1 switches the pane to its list view, which must then be visible.
        pane.searchBar->viewSwitch.setShowType (1);
        flushMessages();
        ASSERT_TRUE (pane.listView->isVisible());
    }

    Owner owner;
    StatusRecorder status;
    std::unique_ptr<MyPatchBrowserv2> left, right;
    juce::File fileA, fileB;
    std::vector<juce::String> original;
};

// One run per entry of allKinds, each named by kindName.
INSTANTIATE_TEST_SUITE_P (Banks, BrowserPair, ::testing::ValuesIn (allKinds),
                          [] (const ::testing::TestParamInfo<Kind>& info) { return std::string (kindName (info.param)); });
}

TEST_P (BrowserPair, CopyCutPasteAndDeleteAcrossThePanesReachTheFiles)
{
    // Copy two tiles of the left pane with the key, paste them at slot 5 of the right one with the toolbar's command.
    left->tilesView->selection.addRange ({ 1, 3 });
    // addRange ({ 1, 3 }) selected slots 1 and 2, since the end is not included.
    key (*left, 'C');
    EXPECT_TRUE (left->tilesView->selection.isEmpty()) << "copied, then cleared";
    right->tilesView->selection.addRange ({ 5, 6 });
    // The right pane's selection marks where to paste: its first slot, 5, takes the first copied
    // patch and the next goes to 6.
    theBrowserPair.pasteSelection();
    flushMessages();
    auto b = printsOf (fileB);
    EXPECT_EQ (b[5], original[1]);
    EXPECT_EQ (b[6], original[2]);
    // An empty slot is compared with the print of slot 0 of a new bank.
    EXPECT_EQ (b[4], print (*std::make_unique<TarqaDat>(), 0)) << "nothing before the target";
    EXPECT_TRUE (right->tilesView->selection.isEmpty());

    // Cut slot 0 of the left pane from its list view and paste it into the right one.
    showList (*left);
    left->listView->selectRow (0, {}, false);
    theBrowserPair.cutSelection();
    flushMessages();
    EXPECT_EQ (printsOf (fileA)[0], print (*std::make_unique<TarqaDat>(), 0)) << "cut empties the slot";
    right->tilesView->selection.addRange ({ 20, 21 });
    key (*right, 'V');
    EXPECT_EQ (printsOf (fileB)[20], original[0]);

    // Delete in both panes at once.
    left->listView->selectRow (3, {}, false);
    right->tilesView->selection.addRange ({ 5, 6 });
    // A plain Delete in one pane deletes what is selected in both: slot 3 on the left and slot 5
    // on the right. Slot 6 keeps what was pasted.
    key (*left, juce::KeyPress::deleteKey, false);
    EXPECT_EQ (printsOf (fileA)[3], print (*std::make_unique<TarqaDat>(), 0));
    b = printsOf (fileB);
    EXPECT_EQ (b[5], print (*std::make_unique<TarqaDat>(), 0));
    EXPECT_EQ (b[6], original[2]);
    // None of these steps posts a status text.
    EXPECT_EQ (status.take(), Texts());
}

TEST_P (BrowserPair, SearchedListHandsTheSlotsTheUserSees)
{
    showList (*left);
    // Row 0 of the filtered list is slot 2, so selection and copy must work with slot numbers, not
    // row positions.
    left->listView->search (1, isMulti (GetParam()) ? "M12" : "P12", 0);   // slot 2 alone
    flushMessages();
    ASSERT_EQ (left->listView->shownRows().size(), 1u);
    left->listView->selectRow (0, {}, false);
    EXPECT_EQ (left->listView->getSelectedSlots()[0], 2);
    theBrowserPair.copySelection();
    flushMessages();
    right->tilesView->selection.addRange ({ 0, 1 });
    theBrowserPair.pasteSelection();
    flushMessages();
    EXPECT_EQ (printsOf (fileB)[0], original[2]);
}

TEST_P (BrowserPair, RefusalsChangeNothing)
{
    // Each case sets up a selection, runs one controller command through a member pointer, and
    // lists the status texts it expects.
    struct Case { const char* what; std::function<void()> select; void (BrowserPairController::*command)(); Texts said; };
    const auto none = [] {};
    const auto both = [this] { left->tilesView->selection.addRange ({ 0, 1 }); right->tilesView->selection.addRange ({ 0, 1 }); };
    const auto twoLeft = [this] { left->tilesView->selection.addRange ({ 0, 2 }); };
    const auto readOnlyLeft = [this] { left->tilesView->selection.addRange ({ 0, 1 }); left->tilesView->model->editable = false; };
    // With editable off the right bank refuses edits; partsBank on top of that makes delete answer
    // with the internal patch text.
    const auto partsRight = [this] { right->tilesView->selection.addRange ({ 0, 1 }); right->tilesView->model->editable = false;
                                     right->tilesView->model->partsBank = true; };
    // The refusal text names the current line's instrument.
    const auto internalDelete = juce::String ("It is not possible to delete an internal ") + (g_isMordaLine ? "Mordatrone" : "Tarqatrone") + " patch.";

    const Case cases[] = {
        { "copy nothing", none, &BrowserPairController::copySelection, said ("Please select one or more patches.") },
        { "cut nothing", none, &BrowserPairController::cutSelection, said ("Please select one or more patches.") },
        { "paste nowhere", none, &BrowserPairController::pasteSelection, said ("Please select a slot to paste.") },
        { "delete nothing", none, &BrowserPairController::deleteSelection, said ("Please select a slot or slots to be deleted.") },
        { "rename nothing", none, &BrowserPairController::renameSelectedPatch, said ("Select one patch to rename.") },
        { "copy in both", both, &BrowserPairController::copySelection, said ("Please select in one browser.") },
        { "paste in both", both, &BrowserPairController::pasteSelection, said ("Please select in one browser") },
        { "rename one in each", both, &BrowserPairController::renameSelectedPatch, said ("Select one patch to rename.") },
        { "rename two", twoLeft, &BrowserPairController::renameSelectedPatch, said ("Select one patch to rename.") },
        { "cut factory", readOnlyLeft, &BrowserPairController::cutSelection, said ("The factory data can not be modified.") },
        { "delete factory", readOnlyLeft, &BrowserPairController::deleteSelection, said ("The factory data can not be modified.") },
        { "delete parts", partsRight, &BrowserPairController::deleteSelection, said (internalDelete) },
    };

    for (const auto& c : cases)
    {
        c.select();
        (theBrowserPair.*c.command)();
        flushMessages();
        EXPECT_EQ (status.take(), c.said) << c.what;
        // After any refusal A keeps its original prints and B's slot 0 is still empty.
        EXPECT_EQ (printsOf (fileA), original) << c.what;
        EXPECT_TRUE (printsOf (fileB)[0] == print (*std::make_unique<TarqaDat>(), 0)) << c.what;
        for (auto* pane : { left.get(), right.get() })
        {
            // Selections and bank flags are reset after each case so it cannot affect the next
            // one.
            pane->tilesView->selection.clear();
            pane->tilesView->model->editable = true;
            pane->tilesView->model->partsBank = false;
        }
    }

    // A sorted list not applied yet refuses copy and delete.
    showList (*left);
    left->listView->orderChanged = true;
    left->listView->selectRow (0, {}, false);
    theBrowserPair.copySelection();
    theBrowserPair.deleteSelection();
    // Each of the two commands posts listOrderText once, and neither acts.
    EXPECT_EQ (status.take(), said (BrowserPairController::listOrderText, BrowserPairController::listOrderText));
}

TEST_P (BrowserPair, SelectingInOnePaneEmptiesTheOtherAndNewBanksShowUp)
{
    right->tilesView->selection.addRange ({ 0, 3 });
    // The left pane's model empties the selection in the other pane of the pair.
    left->tilesView->model->clearOtherBrowserSelection();
    flushMessages();
    EXPECT_TRUE (right->tilesView->selection.isEmpty());

    ScriptedBankDialogs dialogs;
    const auto user = juce::File (getFolderPath (getLineFolders(), FolderKeys::user));
    theBrowserPair.createNewBank (isMulti (GetParam()) ? 1 : 0);   // cancelled
    flushMessages();
    const auto before = left->locationBar->getLocations().size();

    dialogs.answer = user.getChildFile (juce::String ("C") + extensionOf (GetParam())).getFullPathName();
    theBrowserPair.createNewBank (isMulti (GetParam()) ? 1 : 0);
    flushMessages();
    // With an answer, the new bank file appears in the location lists of both panes, one more
    // entry each.
    EXPECT_EQ (left->locationBar->getLocations().size(), before + 1);
    EXPECT_EQ (right->locationBar->getLocations().size(), before + 1);
}
