/*
 * Tests the whole browser pane against real bank files on disk. The fixture starts every test from
 * the default line and settings, deletes both lines' patch folders and recreates the data folders,
 * so no banks carry over from one test to the next. makePane runs key jobs inline and flushes
 * messages, so a pane has finished its asynchronous setup when it is returned. writeBank stores a
 * marker patch in slot 0 so a test can tell banks apart. describe turns the location menu into
 * text lines that can be compared in one check. TearDown drops the panes before the manager and
 * unit singletons.
 */
#include "../BrowserTestSupport.h"
#include "browser/MyPatchBrowserv2.h"
#include "banks/manager/BankEditTexts.h"
#include "banks/manager/BankDatManager.h"
#include "banks/files/FactoryFiles.h"
#include "banks/files/FavFile.h"
#include "banks/ManagerTestSupport.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UserFolders.h"
#include "link/unit/TarqaInfo.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/PaneTesting.h"
#include "support/MouseEvents.h"
#include "support/Pixels.h"
#include "PanePictures.h"

#include <gtest/gtest.h>

using namespace managertest;

namespace
{
// Supplies the favourites to the panes. The fixture declares owner before left and right, so it is
// destroyed after both panes.
struct Owner : PatchBrowser_callback
{
    FavFile* getFavourites() override { return &favourites; }
    FavFile favourites;
};

juce::File lineFolder (bool morda, FolderKey key)
{
    return juce::File (getFolderPath (morda ? g_mordaFolders : g_tarqaFolders, key));
}

/** A bank file whose first slot holds a patch named after marker. */
juce::File writeBank (const juce::File& file, int marker)
{
    // Creates the folder so that the save has somewhere to write. Any extension ending in "multi",
    // in any case, makes a multi bank; all others make a single bank.
    file.getParentDirectory().createDirectory();
    const bool multi = file.getFileExtension().endsWithIgnoreCase ("multi");
    std::unique_ptr<BankDatBase> bank;
    if (multi)
        bank = std::make_unique<MultiTarqaDat>();
    else
        bank = std::make_unique<TarqaDat>();
    put (*bank, 0, marker);
    const bool saved = multi ? static_cast<MultiTarqaDat&> (*bank).saveToFile (file.getFullPathName())
                             : static_cast<TarqaDat&> (*bank).saveToFile (file.getFullPathName());
    // EXPECT rather than ASSERT, so the file is returned even when the save fails.
    EXPECT_TRUE (saved) << file.getFullPathName();
    return file;
}

/** The menu as text, one line per item: sub-menus end in "/", ticked items
    start with "*", files carry their item id; two blanks per level. */
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, int depth = 0)
{
    // Worked example: a ticked sub-menu at depth 0 gives "*User/", and a file inside it gives "
    // Bank 2.TARQA #2". The tick mark follows the indent.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        const auto indent = juce::String::repeatedString ("  ", depth) + (item.isTicked ? "*" : "");
        if (item.subMenu != nullptr)
        {
            lines.add (indent + item.text + "/");
            describe (*item.subMenu, lines, depth + 1);
        }
        else
        {
            lines.add (indent + item.text + " #" + juce::String (item.itemID));
        }
    }
}

juce::StringArray lines (std::initializer_list<juce::String> texts)
{
    juce::StringArray array;
    for (const auto& text : texts)
        array.add (text);
    return array;
}

juce::StringArray menuOf (MyPatchBrowserv2& pane)
{
    juce::StringArray lines;
    describe (*pane.locationBar->pathCombo.getRootMenu(), lines);
    return lines;
}

class BrowserPane : public ::testing::Test
{
protected:
    // The patch folders of both lines are removed before createDataFolders, so each test sees only
    // the banks it writes itself.
    void SetUp() override
    {
        selectLine (false);
        resetSettings();
        for (bool morda : { false, true })
            lineFolder (morda, FolderKeys::patch).deleteRecursively();
        ASSERT_TRUE (createDataFolders());
    }

    void TearDown() override
    {
        // Panes go first; the singletons are then deleted so that the next test builds fresh ones.
        left = nullptr;
        right = nullptr;
        BankDatManager::deleteInstance();
        TarqaInfo::deleteInstance();
        selectLine (false);
        resetSettings();
    }

    std::unique_ptr<MyPatchBrowserv2> makePane (bool isLeft, int mode = 0)
    {
        auto pane = std::make_unique<MyPatchBrowserv2> (&owner, isLeft);
        // Runs each key job at once, so key presses in these tests take effect before keyPressed
        // returns.
        pane->runKeyJob = [] (std::function<void()> job) { job(); };
        pane->setBankMode (mode);
        flushMessages();
        return pane;
    }

    Owner owner;
    std::unique_ptr<MyPatchBrowserv2> left, right;
};
}

// The menu lists folders before files and sorts numbers by value, so "Bank 2" comes before "Bank
// 10". Hidden files are skipped, empty folders stay, and mode 0 leaves out multi banks. Files are
// numbered depth-first in menu order, so Lead is #1 and Top is #4.
TEST_F (BrowserPane, MenuMirrorsThePatchTreeOfTheLineAndModeWithFoldersFirst)
{
    const auto tarqaPatch = lineFolder (false, FolderKeys::patch);
    writeBank (tarqaPatch.getChildFile ("User/Bank 10.tarqa"), 1);
    writeBank (tarqaPatch.getChildFile ("User/Bank 2.TARQA"), 2);
    writeBank (tarqaPatch.getChildFile ("User/.hidden.tarqa"), 3);
    writeBank (tarqaPatch.getChildFile (juce::CharPointer_UTF8 ("User/Caf\xc3\xa9 Sounds/deep/one more/Lead.tarqa")), 4);
    writeBank (tarqaPatch.getChildFile ("User/Strings.tarqamulti"), 5);
    writeBank (tarqaPatch.getChildFile ("Top.tarqa"), 6);
    tarqaPatch.getChildFile ("Packs/Empty Folder").createDirectory();
    // A folder link back to the top of the tree must not be followed without end.
    ASSERT_TRUE (tarqaPatch.createSymbolicLink (tarqaPatch.getChildFile ("User/loop"), true));

    left = makePane (true);
    EXPECT_EQ (menuOf (*left), lines ({
        "Packs/", "  Empty Folder/",
        "*User/",
        juce::String (juce::CharPointer_UTF8 ("  Caf\xc3\xa9 Sounds/")), "    deep/", "      one more/", "        Lead.tarqa #1",
        "  Bank 2.TARQA #2", "  Bank 10.tarqa #3",
        "Top.tarqa #4" }));
    // Nothing was remembered: the first bank file of a sorted search through User opens.
    EXPECT_EQ (left->currentLocation.itemId, 2);
    // The folder holding the open file is shown ticked as "*User/".
    EXPECT_TRUE (left->currentLocation.path.endsWith ("User/Bank 2.TARQA"));

    // Mode 1 lists only multi banks, while the folder structure stays the same.
    left->setBankMode (1);
    flushMessages();
    EXPECT_EQ (menuOf (*left), lines ({
        "Packs/", "  Empty Folder/",
        "*User/", juce::String (juce::CharPointer_UTF8 ("  Caf\xc3\xa9 Sounds/")), "    deep/", "      one more/",
        "  Strings.tarqamulti #1" }));
    EXPECT_EQ (shownPath (*left), tarqaPatch.getChildFile ("User/Strings.tarqamulti").getFullPathName());

    // The other line: its own tree, and a demo bank made where its User folder has none, offered at once.
    selectLine (true);
    writeBank (lineFolder (true, FolderKeys::patch).getChildFile ("Packs/Factory A.Mordatrone"), 7);
    // After the line switch the pane goes back to the computer source and rebuilds its tree from
    // the new line's folders.
    left->resetToComputerSource();
    left->setBankMode (0);
    flushMessages();
    EXPECT_EQ (menuOf (*left), lines ({ "Packs/", "  Factory A.Mordatrone #1", "*User/", "  demo.Mordatrone #2" }));
    EXPECT_EQ (left->currentLocation.itemId, 2);
    EXPECT_EQ (getLastLocalPathLMorda(), lineFolder (true, FolderKeys::user).getChildFile ("demo.Mordatrone").getFullPathName());
    // The tiles of a freshly made demo bank show no name ink in the first, second or last slot.
    saveScaledSnapshots (*left, "pane-morda-computer-tiles", { 1.0f });

    // The computer lit in the Mordatrone's colour, its path shown, and the new demo bank's tiles empty.
    const auto picture = panepictures::pictureOf (*left);
    panepictures::expectSourceLit (*left, picture, 0);
    auto& path = left->locationBar->pathCombo;
    EXPECT_GT (pixels::count (picture, left->getLocalArea (&path, path.getLocalBounds()), panepictures::light), 100);
    for (int slot : { 0, 1, 127 })
        EXPECT_EQ (panepictures::nameInk (*left, picture, slot), 0) << slot;
}

TEST_F (BrowserPane, ChoosingAnEntryOpensItInBothViewsAndItSurvivesARestart)
{
    const auto user = lineFolder (false, FolderKeys::user);
    const auto first = writeBank (user.getChildFile ("A.tarqa"), 11);
    const auto second = writeBank (user.getChildFile ("B.tarqa"), 12);

    left = makePane (true);
    right = makePane (false);
    EXPECT_EQ (shownPath (*left), first.getFullPathName());

    // Opening the second bank must update the tiles, the list and the displayed path together.
    choose (*left, second);
    EXPECT_EQ (shownPath (*left), second.getFullPathName());
    EXPECT_EQ (left->tilesView->model->pane, left->paneIndex);
    EXPECT_EQ (left->listView->model->pane, left->paneIndex);
    // The marker 12 that writeBank stored shows as "P12" in the first row.
    EXPECT_EQ (left->listView->rows[0].name, "P12");
    EXPECT_EQ (left->locationBar->getDisplayedPath(), "/User/B.tarqa");
    EXPECT_EQ (shownPath (*right), first.getFullPathName());   // the other pane keeps its own

    saveScaledSnapshots (*left, "pane-tarqa-computer-tiles", { 1.0f });
    auto picture = panepictures::pictureOf (*left);
    panepictures::expectSourceLit (*left, picture, 0);
    EXPECT_GT (panepictures::nameInk (*left, picture, 0), 20) << "P12 in the first tile";
    EXPECT_EQ (panepictures::nameInk (*left, picture, 1), 0);

    left->searchBar->viewSwitch.setShowType (1);
    EXPECT_TRUE (left->listView->isVisible());
    EXPECT_TRUE (left->hiddenButton->isVisible());
    saveScaledSnapshots (*left, "pane-tarqa-computer-list", { 1.0f });
    picture = panepictures::pictureOf (*left);
    EXPECT_GT (panepictures::nameInk (*left, picture, 0), 20) << "P12 in the first row";
    EXPECT_EQ (panepictures::nameInk (*left, picture, 1), 0);

    // Restart: the settings file carries each side's location.
    left = nullptr;
    right = nullptr;
    BankDatManager::deleteInstance();
    resetSettings();
    loadSettings();
    EXPECT_EQ (getLastLocalPathL(), second.getFullPathName());
    EXPECT_EQ (getLastLocalPathR(), first.getFullPathName());

    left = makePane (true);
    EXPECT_EQ (shownPath (*left), second.getFullPathName());
    // Only A and B exist under User, so two locations are offered.
    EXPECT_TRUE (left->locationBar->getLocations().size() == 2);

    // A remembered file that is gone falls back to the first file of User.
    left = nullptr;
    // The remembered B is deleted, so the new pane has to fall back to A and also write A back to
    // the setting.
    second.deleteFile();
    left = makePane (true);
    EXPECT_EQ (shownPath (*left), first.getFullPathName());
    EXPECT_EQ (getLastLocalPathL(), first.getFullPathName());
}

TEST_F (BrowserPane, RememberedFileOutsidePacksAndUserIsReplacedAndTheSettingWritten)
{
    // A bank directly in the patch folder, outside Packs and User, is remembered on purpose, and
    // the pane is expected to replace it with a demo bank in User.
    const auto outside = writeBank (lineFolder (false, FolderKeys::patch).getChildFile ("Loose.tarqa"), 1);
    setLastLocalPathL (outside.getFullPathName());

    left = makePane (true);
    const auto demo = lineFolder (false, FolderKeys::user).getChildFile ("demo.tarqa");
    EXPECT_TRUE (demo.existsAsFile());
    EXPECT_EQ (shownPath (*left), demo.getFullPathName());

    resetSettings();
    loadSettings();
    EXPECT_EQ (getLastLocalPathL(), demo.getFullPathName());
}

// bankListReceived acts only while waitingForBankList is set. In mode 0, 18 names give banks A to
// H, ten memory halves and Favorites. In mode 1, 18 names give M1 to M5 and Favorites, while 8
// names give only Favorites. Item 13 is "Bank M3-L", with bank 15.
TEST_F (BrowserPane, BankListsGiveTheEntriesOfTheModeAndOnlyWhileThePaneWaits)
{
    left = makePane (true);
    auto names = [] (int count)
    {
        juce::StringArray list;
        for (int i = 0; i < count; ++i)
            list.add ("N" + juce::String (i));
        return list;
    };
    auto labels = [this]
    {
        juce::StringArray texts;
        juce::PopupMenu::MenuItemIterator items (*left->locationBar->pathCombo.getRootMenu());
        while (items.next())
            texts.add (items.getItem().text);
        return texts;
    };

    // With no request pending, the list is dropped and the source stays on the computer.
    left->bankListReceived (names (18));   // nobody asked: ignored
    EXPECT_EQ (left->source, 0);

    left->waitingForBankList = true;
    left->bankListReceived (names (18));
    EXPECT_EQ (left->source, 1);
    EXPECT_EQ (labels(), juce::StringArray ({ "Bank A", "Bank B", "Bank C", "Bank D", "Bank E", "Bank F", "Bank G", "Bank H",
                                              "Bank M1-L", "Bank M1-U", "Bank M2-L", "Bank M2-U", "Bank M3-L", "Bank M3-U",
                                              "Bank M4-L", "Bank M4-U", "Bank M5-L", "Bank M5-U", "Favorites" }));
    const auto favourites = left->locationBar->getLocations().back();
    EXPECT_EQ (favourites.kind, 8);
    EXPECT_EQ (favourites.bank, 18);
    const auto m3Lower = left->locationBar->getLocation (13);
    EXPECT_EQ (m3Lower.bank, 15);
    EXPECT_EQ (m3Lower.kind, 1);
    // On the unit source there is no file to reveal, so the reveal button is disabled.
    EXPECT_FALSE (left->locationBar->revealButton.isEnabled());

    left->bankMode = 1;
    left->waitingForBankList = true;
    left->bankListReceived (names (8));
    EXPECT_EQ (labels(), juce::StringArray ("Favorites"));
    left->waitingForBankList = true;
    left->bankListReceived (names (18));
    EXPECT_EQ (labels(), juce::StringArray ({ "Bank M1", "Bank M2", "Bank M3", "Bank M4", "Bank M5", "Favorites" }));

    // A later switch to the computer cancels a wait: the late answer is ignored.
    left->waitingForBankList = true;
    // Switching back to the computer clears the pending wait, so the answer that follows changes
    // nothing.
    left->sourceChanged (0);
    left->bankListReceived (names (18));
    EXPECT_EQ (left->source, 0);

    // A number outside either label table gives "error".
    EXPECT_EQ (MyPatchBrowserv2::getUnitBankLabel (-1), "error");
    EXPECT_EQ (MyPatchBrowserv2::getUnitBankLabel (18), "error");
    EXPECT_EQ (MyPatchBrowserv2::getMultiBankLabel (5), "error");
}

TEST_F (BrowserPane, KeysReachTheCommandSeamsAndAreRefusedInTheFavourites)
{
    writeBank (lineFolder (false, FolderKeys::user).getChildFile ("A.tarqa"), 1);
    left = makePane (true);
    juce::StringArray ran;
    left->copyCallback = [&] { ran.add ("copy"); };
    left->pasteCallback = [&] { ran.add ("paste"); };
    left->cutCallback = [&] { ran.add ("cut"); };
    left->deleteCallback = [&] { ran.add ("delete"); };
    left->renameCallback = [&] { ran.add ("rename"); };

    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Ctrl+C, Ctrl+V and Ctrl+X copy, paste and cut. Backspace and Delete both delete, and Ctrl+R
    // and Return both rename. Each of these keys counts as handled.
    for (const auto& key : { K ('c', ctrl, 0), K ('v', ctrl, 0), K ('x', ctrl, 0), K (K::backspaceKey), K (K::deleteKey),
                             K ('r', ctrl, 0), K (K::returnKey) })
        EXPECT_TRUE (left->keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (ran, juce::StringArray ({ "copy", "paste", "cut", "delete", "delete", "rename", "rename" }));
    EXPECT_FALSE (left->keyPressed (K ('q', 0, 0)));

    // Ctrl+A selects all 128 slots, and the arrow keys are handled too.
    EXPECT_TRUE (left->keyPressed (K ('a', ctrl, 0)));
    EXPECT_EQ (left->tilesView->getSelectedSlots().size(), 128);
    EXPECT_TRUE (left->keyPressed (K (K::rightKey)));

    StatusRecorder status;
    ran.clear();
    // In the favourites every one of these keys is refused, even the up arrow, with one status
    // line for each and no callback run.
    left->showingFavourites = true;
    for (const auto& key : { K ('c', ctrl, 0), K (K::upKey), K (K::deleteKey) })
        EXPECT_FALSE (left->keyPressed (key));
    EXPECT_TRUE (ran.isEmpty());
    EXPECT_EQ (status.take(), said ("This action is not allowed in the Favorites list.",
                                    "This action is not allowed in the Favorites list.",
                                    "This action is not allowed in the Favorites list."));
}

TEST_F (BrowserPane, ListButtonsFollowTheViewOrderAndSearchState)
{
    writeBank (lineFolder (false, FolderKeys::user).getChildFile ("A.tarqa"), 1);
    left = makePane (true);

    // A pending reorder shows apply order in the list view; leaving the list hides the button and
    // no longer counts the reorder as pending.
    left->listView->orderChanged = true;
    left->viewTypeChanged (1);
    EXPECT_TRUE (left->applyOrderButton->isVisible());
    EXPECT_FALSE (left->resetButton->isVisible());
    EXPECT_TRUE (left->isListOrderPending());

    left->viewTypeChanged (0);
    EXPECT_FALSE (left->applyOrderButton->isVisible());
    EXPECT_FALSE (left->hiddenButton->isVisible());
    EXPECT_FALSE (left->isListOrderPending());

    left->listView->orderChanged = false;
    // A search mode of 1 shows the reset button, and pressing it returns the list to mode 0 and
    // hides the button.
    left->listView->searchMode = 1;
    left->viewTypeChanged (1);
    EXPECT_FALSE (left->applyOrderButton->isVisible());
    EXPECT_TRUE (left->resetButton->isVisible());

    left->buttonClicked (left->resetButton.get());
    EXPECT_EQ (left->listView->searchMode, 0);
    EXPECT_FALSE (left->resetButton->isVisible());

    // A favourites order of the wrong length changes nothing.
    owner.favourites.ids = { 1, 2, 3 };
    // Two indices for three favourites is the wrong length, so the stored order must stay as it
    // was.
    left->favouritesReordered ({ 1, 0 });
    EXPECT_EQ (owner.favourites.ids, (std::vector<uint16_t> { 1, 2, 3 }));
}

TEST_F (BrowserPane, SearchBarSearchesTheListAndTheColourChooserOpensAndClosesInACallOut)
{
    const auto file = lineFolder (false, FolderKeys::user).getChildFile ("A.tarqa");
    {
        // Slots 0 to 2 hold P11, P16 and P21, so the search for "P2" matches only P21.
        TarqaDat bank;
        for (int slot = 0; slot < 3; ++slot)
            putPatch (bank, slot, "P", 11 + slot * 5);   // P11, P16, P21
        ASSERT_TRUE (bank.saveToFile (file.getFullPathName()));
    }
    left = makePane (true);
    left->setBounds (0, 0, 672, 714);
    left->setVisible (true);
    // The pane is put on the desktop so that the call-out box holding the colour chooser has
    // somewhere to open.
    left->addToDesktop (0);

    left->searchBar->textField.setText ("P2");
    left->searchBar->buttonClicked (&left->searchBar->searchButton);
    EXPECT_TRUE (left->listView->isVisible());
    EXPECT_EQ (left->listView->searchMode, 1);
    ASSERT_EQ (left->listView->shownRows().size(), (size_t) 1);
    EXPECT_EQ (left->listView->shownRows()[0].name, "P21");
    EXPECT_TRUE (left->resetButton->isVisible());
    saveScaledSnapshots (*left, "pane-tarqa-search-result", { 1.0f });
    const auto picture = panepictures::pictureOf (*left);
    EXPECT_GT (panepictures::nameInk (*left, picture, 0), 20) << "P21, the one match";
    EXPECT_EQ (panepictures::nameInk (*left, picture, 1), 0);

    left->buttonClicked (left->resetButton.get());
    EXPECT_EQ (left->listView->searchMode, 0);
    EXPECT_EQ (left->listView->shownRows().size(), (size_t) 128);

    auto openChooser = []
    {
        // The chooser is found as a child of a CallOutBox among the desktop's top-level
        // components. Null means no call-out is open.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* chooser = dynamic_cast<MyColourSelected*> (child))
                        return chooser;
        return (MyColourSelected*) nullptr;
    };

    StatusRecorder status;
    left->searchBar->buttonClicked (&left->searchBar->colourButton);
    flushMessages();
    auto* chooser = openChooser();
    ASSERT_NE (chooser, nullptr);

    const auto now = juce::Time::getCurrentTime();
    // (35, 5) gives column (35 - 2) / 30 = 1 and row 0, which is colour 2. The chosen colour
    // closes the call-out and runs a colour search.
    chooser->mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), { 35.0f, 5.0f }, juce::ModifierKeys(),
                        1.0f, 0.0f, 0.0f, 0.0f, 0.0f, chooser, chooser, now, { 35.0f, 5.0f }, now, 1, false });
    flushMessages();
    EXPECT_EQ (openChooser(), nullptr);
    EXPECT_EQ (left->searchBar->colourButton.fillColourIndex, 2);
    EXPECT_TRUE (left->resetButton->isVisible());   // a colour search was made
    left->removeFromDesktop();
}

//==============================================================================
namespace
{
// The cell fills expected on banks that accept edits and on banks that refuse them.
const juce::Colour editableCell (0xff36363a), readOnlyCell (0xffbebebe);

/** The colour near the lower right corner of a tile's name cell, as the pane paints it. */
juce::Colour tileCellColour (MyPatchBrowserv2& pane, const juce::Image& picture, int slot)
{
    // tileBounds are relative to the tiles view, so its position is added. The pixel is sampled 2
    // px inside the lower right corner of the cell.
    const auto cell = pane.tilesView->tileBounds[(size_t) slot] + pane.tilesView->getPosition();
    return picture.getPixelAt (cell.getRight() - 2, cell.getBottom() - 2);
}

juce::String extensionOfLine (bool morda) { return morda ? ".Mordatrone" : ".tarqa"; }
}

// Both a file that is read-only on disk and a bank cut to half its bytes must refuse edits, show
// read-only cells and black text, and open no rename window.
TEST_F (BrowserPane, BanksThatRefuseEditsLookReadOnlyAndOpenNoRenameWindow)
{
    for (bool morda : { false, true })
    {
        SCOPED_TRACE (morda ? "Mordatrone" : "Tarqatrone");
        selectLine (morda);
        const auto user = lineFolder (morda, FolderKeys::user);
        const auto good = writeBank (user.getChildFile ("Good" + extensionOfLine (morda)), 1);
        const auto locked = writeBank (user.getChildFile ("Locked" + extensionOfLine (morda)), 2);
        ASSERT_TRUE (locked.setReadOnly (true));
        const auto whole = bytesOf (writeBank (user.getChildFile ("Whole" + extensionOfLine (morda)), 3));
        const auto cut = user.getChildFile ("Cut" + extensionOfLine (morda));
        // Writes only the first half of a valid bank's bytes.
        ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() / 2));

        left = makePane (true);
        browsertest::ScriptedRenames renames;
        renames.answer = { "Renamed" };
        StatusRecorder status;

        for (const auto& file : { good, locked, cut })
        {
            SCOPED_TRACE (file.getFileName());
            choose (*left, file);
            ASSERT_EQ (shownPath (*left), file.getFullPathName());
            const bool refuses = file != good;
            auto* manager = BankDatManager::getInstance();
            EXPECT_EQ (manager->isPaneReadOnly (left->paneIndex), refuses);
            // Drops whatever status text came from opening the bank, so the later check sees only
            // the rename's text.
            status.take();

            const auto tiles = left->createComponentSnapshot (left->getLocalBounds());
            saveTestArtefact (tiles, "pane-" + file.getFileNameWithoutExtension().toLowerCase()
                                         + (morda ? "-mordatrone" : "-tarqatrone") + "-tiles");
            for (int slot : { 0, 10, 127 })
                EXPECT_TRUE (pixels::isNear (tileCellColour (*left, tiles, slot), refuses ? readOnlyCell : editableCell, 2)) << slot;
            EXPECT_EQ (left->tilesView->textColour, juce::Colour (refuses ? 0xff000000 : 0xffffffff));

            // A double click on a tile asks for a rename: no window opens on a bank that refuses edits.
            const auto bytes = bytesOf (file);
            auto& tile = left->tilesView->getTile (0);
            tile.mouseDoubleClick (leftMouseEvent (tile, { 10.0f, 10.0f }));
            flushMessages();
            EXPECT_EQ (renames.opened, refuses ? 0 : 1);
            renames.opened = 0;

            if (refuses)
            {
                EXPECT_EQ (status.take(), said (manager->getPaneReadOnlyText (left->paneIndex)));
                EXPECT_EQ (bytesOf (file), bytes);
            }

            left->searchBar->viewSwitch.setShowType (1);
            const auto list = left->createComponentSnapshot (left->getLocalBounds());
            saveTestArtefact (list, "pane-" + file.getFileNameWithoutExtension().toLowerCase()
                                        + (morda ? "-mordatrone" : "-tarqatrone") + "-list");
            const auto rows = left->listView->getBounds();
            // More pixels than 20 full rows of the list's width in one cell colour decides which
            // fill the list shows.
            EXPECT_EQ (pixels::count (list, rows, pixels::near (juce::Colour (0xffbebebe), 2)) > rows.getWidth() * 20, refuses);
            EXPECT_EQ (pixels::count (list, rows, pixels::near (juce::Colour (0xff36363a), 2)) > rows.getWidth() * 20, ! refuses);
            left->searchBar->viewSwitch.setShowType (0);
        }

        // The pane and the manager are released before the file's read-only flag is cleared, so
        // the next pass, and the next SetUp, start fresh and can delete the folder.
        left = nullptr;
        BankDatManager::deleteInstance();
        ASSERT_TRUE (locked.setReadOnly (false));
    }
}

TEST_F (BrowserPane, ARefusedPasteLeavesTheViewEqualToTheFile)
{
    for (bool morda : { false, true })
    {
        SCOPED_TRACE (morda ? "Mordatrone" : "Tarqatrone");
        selectLine (morda);
        const auto user = lineFolder (morda, FolderKeys::user);
        const auto target = writeBank (user.getChildFile ("A" + extensionOfLine (morda)), 1);
        const auto source = writeBank (user.getChildFile ("B" + extensionOfLine (morda)), 2);

        left = makePane (true);
        right = makePane (false);
        choose (*left, target);
        choose (*right, source);
        ASSERT_EQ (shownPath (*left), target.getFullPathName());
        ASSERT_EQ (shownPath (*right), source.getFullPathName());

        juce::SparseSet<int> first;
        // The range is half-open, so only slot 0 is copied.
        first.addRange ({ 0, 1 });
        right->tilesView->model->copySlots (first);

        // The open bank's file is made read-only from outside; the paste is refused on saving.
        ASSERT_TRUE (target.setReadOnly (true));
        const auto bytes = bytesOf (target);
        StatusRecorder status;
        // The paste into slot 5 is refused when saving, and no bytes of the file may change.
        left->tilesView->model->pasteAt (5, 1);
        flushMessages();

        EXPECT_EQ (status.take(), said (BankEditTexts::readOnlyFile (target.getFullPathName())));
        EXPECT_EQ (bytesOf (target), bytes);

        TarqaDat onDisk;
        ASSERT_EQ (onDisk.load (target.getFullPathName()), 0);
        // Both views must still match the file slot by slot after the refusal, not the attempted
        // paste.
        for (int slot = 0; slot < 128; ++slot)
        {
            EXPECT_EQ (left->tilesView->model->getEntryName (slot), onDisk.getPatchName (slot)) << slot;
            EXPECT_EQ (left->listView->model->getEntryName (slot), onDisk.getPatchName (slot)) << slot;
        }
        EXPECT_TRUE (left->tilesView->model->getEntryName (5).isEmpty());

        // From now on it looks read-only and refuses without trying.
        const auto picture = left->createComponentSnapshot (left->getLocalBounds());
        saveTestArtefact (picture, juce::String ("pane-refused-paste-") + (morda ? "mordatrone" : "tarqatrone"));
        EXPECT_TRUE (pixels::isNear (tileCellColour (*left, picture, 5), readOnlyCell, 2));
        // A second paste is refused again with the same text and leaves slot 6 empty.
        left->tilesView->model->pasteAt (6, 1);
        flushMessages();
        EXPECT_EQ (status.take(), said (BankEditTexts::readOnlyFile (target.getFullPathName())));
        EXPECT_TRUE (left->tilesView->model->getEntryName (6).isEmpty());

        left = nullptr;
        right = nullptr;
        BankDatManager::deleteInstance();
        ASSERT_TRUE (target.setReadOnly (false));
    }
}
