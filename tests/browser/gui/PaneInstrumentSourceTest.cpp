/*
 * Parameterised GUI tests that drive a MyPatchBrowserv2 pane against a simulated unit whose
 * answers travel through a DispatcherBench queue. SetUp resets settings and data folders, opens a
 * MidiDeviceBase over fake ports, publishes it and the model through globals, links BankDatManager
 * to the unit, and only then builds the pane. TearDown releases these in roughly the reverse order
 * and restores the globals. The tests switch source with targetChanged (0 computer, 1 instrument)
 * and pump the bench until the pane settles before checking its state, views and rendered picture.
 */
#include "browser/MyPatchBrowserv2.h"
#include "banks/manager/BankDatManager.h"
#include "banks/files/FavFile.h"
#include "banks/ManagerTestSupport.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UserFolders.h"
#include "fakes/FakeMidiBackend.h"
#include "fakes/FakeSerialPort.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/protocol/SysExCodes.h"
#include "link/unit/TarqaInfo.h"
#include "link/UnitBench.h"
#include "link/unit/UnitSequenceBankLink.h"
#include "resources/Embedded.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "PanePictures.h"

#include <gtest/gtest.h>

namespace
{
// Supplies the favourites file the pane asks for through PatchBrowser_callback; the first test
// compares its resolved entries with the unit's stored favourites.
struct Owner : PatchBrowser_callback
{
    FavFile* getFavourites() override { return &favourites; }
    FavFile favourites;
};

/** A pane over the simulated instrument, reached through the program's
    request dispatcher and queue; the link's MIDI ports are fakes that only
    make the unit count as present. */
class PaneOverUnit : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The suite runs models 1, 3 and 5, so only model 5 passes true to selectLine.
        const int model = GetParam();
        selectLine (model >= 5);
        resetSettings();
        // Removing the patch folder gives each run a clean start; createDataFolders must then
        // succeed before the user file is written into it.
        juce::File (getFolderPath (getLineFolders(), FolderKeys::patch)).deleteRecursively();
        ASSERT_TRUE (createDataFolders());
        const auto file = juce::File (getFolderPath (getLineFolders(), FolderKeys::user))
                              .getChildFile (g_isMordaLine ? "A.Mordatrone" : "A.tarqa");
        // The default TarqaDat file is named after the line that g_isMordaLine selects.
        ASSERT_TRUE (TarqaDat().saveToFile (file.getFullPathName()));

        // Both fake ports share one name, so openMidiPorts (0, 0) finds an input and an output at
        // index 0.
        midi->setInputs ({ "UNIT" });
        midi->setOutputs ({ "UNIT" });
        MidiDeviceBase::Options options;
        options.queue = &bench.queue;
        options.midi = midi;
        options.port = std::make_shared<FakeSerialPort>();
        device = std::make_unique<MidiDeviceBase> (options);
        device->openMidiPorts (0, 0);
        unit.unit.fillWithTestContent();
        unit.connectTo (bench.queue);
        // The unit's answers reach the queue only when the bench calls deliver, so nothing arrives
        // unless the bench is pumped or run.
        bench.deliver = [this] { unit.deliverDueFrames(); };
        // TearDown puts these back to nullptr and -1.
        g_midiDevice = device.get();
        g_connectedDeviceType = model;
        BankDatManager::getInstance()->setUnitBankLink (std::make_shared<UnitSequenceBankLink> (bench.proc));

        pane = std::make_unique<MyPatchBrowserv2> (&owner, true);
        pane->setBankMode (0);
        bench.pumpMessages();
    }

    void TearDown() override
    {
        // The pane is destroyed before the singletons and the device are deleted.
        pane = nullptr;
        BankDatManager::deleteInstance();
        TarqaInfo::deleteInstance();
        g_midiDevice = nullptr;
        g_connectedDeviceType = -1;
        device = nullptr;
        resetSettings();
    }

    void choose (const juce::String& label)
    {
        // Only root-menu items are searched. A match is selected asynchronously, hence the run to
        // idle afterwards. An unknown label selects nothing.
        for (juce::PopupMenu::MenuItemIterator items (*pane->locationBar->pathCombo.getRootMenu()); items.next();)
            if (items.getItem().text == label)
                pane->locationBar->pathCombo.setSelectedId (items.getItem().itemID, juce::sendNotificationAsync);
        ASSERT_TRUE (bench.runUntilIdle());
    }

    juce::String shownName (int slot)
    {
        // While favourites are shown, paneIndex is -1. A missing bank yields the "<no bank>" text
        // rather than a crash.
        auto* bank = BankDatManager::getInstance()->getPaneBank (pane->paneIndex);
        return bank != nullptr ? bank->getPatchName (slot) : juce::String ("<no bank>");
    }

    DispatcherBench bench;
    // The simulated unit takes the same model number and the bench's clock, so its frames fall due
    // as the bench advances time.
    DirectUnitLink unit { GetParam(), bench.clock };
    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    std::unique_ptr<MidiDeviceBase> device;
    Owner owner;
    std::unique_ptr<MyPatchBrowserv2> pane;
};
}

TEST_P (PaneOverUnit, ListsTheUnitsBanksOpensThemAndTheFavouritesAndReturnsToThem)
{
    const auto line = juce::String (Embedded::lineName (g_isMordaLine));
    pane->setBounds (0, 0, 672, 714);
    const int bankCount = (int) unit.unit.bankNames.size();

    // runUntil waits for the source to flip; the idle run then lets the bank fetch finish.
    pane->locationBar->targetChanged (1);
    ASSERT_TRUE (bench.runUntil ([this] { return pane->source == 1; }));
    ASSERT_TRUE (bench.runUntilIdle());
    // There is one location per unit bank plus one more, so 16 banks give 17 entries.
    EXPECT_EQ ((int) pane->locationBar->getLocations().size(), bankCount + 1);
    EXPECT_EQ (pane->locationBar->getDisplayedPath(), "Bank A");   // the first visit opens Bank A
    EXPECT_EQ (shownName (0), juce::String (unit.unit.patchName (0, 0)));
    EXPECT_TRUE (pane->tilesView->isVisible());
    EXPECT_FALSE (pane->searchBar->isEnabled());
    EXPECT_FALSE (pane->locationBar->revealButton.isEnabled());
    saveScaledSnapshots (*pane, "pane-" + line + "-instrument-tiles", { 1.0f });
    auto picture = panepictures::pictureOf (*pane);
    panepictures::expectSourceLit (*pane, picture, 1);
    // The first and last slots must each show more than 20 light pixels of name text.
    for (int slot : { 0, 127 })
        EXPECT_GT (panepictures::nameInk (*pane, picture, slot), 20) << slot;

    // Bank M3-L sits at index 15, so it exists only when the unit has more than 15 banks.
    if (bankCount > 15)
    {
        choose ("Bank M3-L");
        EXPECT_EQ (pane->currentLocation.bank, 15);
        EXPECT_TRUE (pane->tilesView->model->partsBank);
        EXPECT_FALSE (pane->tilesView->model->editable);
        EXPECT_EQ (shownName (0), juce::String (unit.unit.patchName (15, 0)));
    }

    choose ("Favorites");
    EXPECT_TRUE (pane->showingFavourites);
    EXPECT_TRUE (pane->listView->isVisible());
    EXPECT_FALSE (pane->searchBar->viewSwitch.isEnabled());
    EXPECT_EQ (pane->paneIndex, -1);
    EXPECT_EQ (owner.favourites.resolved.size(), unit.unit.memory.favourites.size());
    saveScaledSnapshots (*pane, "pane-" + line + "-instrument-favourites", { 1.0f });
    picture = panepictures::pictureOf (*pane);
    panepictures::expectSourceLit (*pane, picture, 1);
    const auto favourites = (int) pane->listView->shownRows().size();
    ASSERT_GT (favourites, 0);
    auto& table = pane->listView->getTable();
    // Integer division counts only the whole rows the viewport shows; only those rows are checked
    // against the picture.
    const auto rowsInView = table.getViewport()->getViewHeight() / table.getRowHeight();
    const auto& rows = pane->listView->shownRows();
    EXPECT_TRUE (rows[0].name.isNotEmpty());
    for (int row = 0; row < juce::jmin (favourites, rowsInView); ++row)
        EXPECT_EQ (panepictures::nameInk (*pane, picture, row) > 20, rows[(size_t) row].name.isNotEmpty())
            << "row " << row << " named '" << rows[(size_t) row].name << "'";
    // When the list is shorter than the view, the row after the last favourite must be blank.
    if (favourites < rowsInView)
    {
        EXPECT_EQ (panepictures::nameInk (*pane, picture, favourites), 0) << "no row after the last favourite";
    }

    // Away to the computer and back: the first line reopens the favourites.
    pane->locationBar->targetChanged (0);
    bench.pumpMessages();
    EXPECT_FALSE (pane->showingFavourites);
    pane->locationBar->targetChanged (1);
    ASSERT_TRUE (bench.runUntil ([this] { return pane->source == 1; }));
    ASSERT_TRUE (bench.runUntilIdle());
    // Returning to the instrument reopens the favourites, except on the Morda line.
    EXPECT_EQ (pane->showingFavourites, ! g_isMordaLine);
}

TEST_P (PaneOverUnit, AUnitThatNeverAnswersLeavesThePaneOnItsComputerBankAndUsable)
{
    pane->locationBar->targetChanged (1);
    ASSERT_TRUE (bench.runUntilIdle());
    choose ("Favorites");
    pane->locationBar->targetChanged (0);
    bench.pumpMessages();
    ASSERT_FALSE (pane->showingFavourites);
    const auto computerBank = pane->paneIndex;

    // With the bank-list request never answered, the pane keeps waiting until the bench goes idle,
    // then falls back to source 0 and reports a communication error.
    unit.unit.faults.neverAnswer.insert (REQ_GET_BANK_LIST);
    pane->locationBar->targetChanged (1);
    EXPECT_TRUE (pane->waitingForBankList);
    EXPECT_FALSE (pane->showingFavourites);   // the wish waits for the bank list

    // While waiting, the computer bank still takes the commands.
    bool copied = false;
    // Running key jobs inline lets the copy callback be observed straight after keyPressed
    // returns.
    pane->runKeyJob = [] (std::function<void()> job) { job(); };
    pane->copyCallback = [&] { copied = true; };
    EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (copied);

    ASSERT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (pane->source, 0);
    EXPECT_EQ (pane->paneIndex, computerBank);
    EXPECT_FALSE (pane->showingFavourites);
    EXPECT_TRUE (bench.statusTexts.contains ("Communication error. Please check the connection and try again."));
}

TEST_P (PaneOverUnit, MultiModeWithoutMultiBanksStaysOnTheComputer)
{
    pane->setBankMode (1);
    bench.pumpMessages();
    pane->locationBar->targetChanged (1);
    // A model with multi banks opens Bank M1. Otherwise no bank-list request is made and the
    // source stays 0.
    if (deviceHasMultiBanks (GetParam()))
    {
        ASSERT_TRUE (bench.runUntil ([this] { return pane->source == 1; }));
        ASSERT_TRUE (bench.runUntilIdle());
        EXPECT_EQ (pane->locationBar->getDisplayedPath(), "Bank M1");
    }
    else
    {
        EXPECT_FALSE (pane->waitingForBankList);
        EXPECT_EQ (pane->source, 0);
    }
}

// Models 1 and 3 run on one line, and model 5 runs on the other.
INSTANTIATE_TEST_SUITE_P (Models, PaneOverUnit, ::testing::Values (1, 3, 5));
