#include "app/TarqatroneManagerGui.h"
#include "widgets/CustomDialogComponent.h"
#include "banks/ManagerTestSupport.h"
#include "banks/files/SettingsStore.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UserFolders.h"
#include "fakes/FakeMidiBackend.h"
#include "fakes/FakeSysfs.h"
#include "platform/CdcPortSource.h"
#include "sim/InProcessInstrumentLink.h"
#include "sim/PtyInstrumentPort.h"
#include "support/Artefacts.h"
#include "support/FileModesObeyed.h"

#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/NameWindowTesting.h"
#include "support/Pixels.h"
#include "support/ScopedEnvironment.h"
#include "browser/gui/PanePictures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace
{
using Bytes = std::vector<uint8_t>;

/** The whole program as a user starts it, with a simulated unit where the
    instrument would be: a Tarqatrone Corvelle behind MIDI ports, or a
    Mordatrone MRD27 behind a pseudo-terminal that a moved sysfs tree names
    as its USB serial port. */
class EditorWithUnit : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const bool morda = GetParam();
        selectLine (morda);
        setCdcPortSource (nullptr);

        // A bank file with one named patch, remembered as the left pane's last file.
        bankFile = juce::File (getFolderPath (morda ? g_mordaFolders : g_tarqaFolders, FolderKeys::user))
                       .getChildFile (morda ? "Travel.Mordatrone" : "Travel.tarqa");
        bankFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (managertest::saveOnePatchBank (bankFile, morda, "Arrives Intact"));

        resetSettings();
        setLastSizeFactor (100);
        setLastSelectUI (morda ? "MORDATRONE" : "TARQATRONE");
        if (morda)
            setLastLocalPathLMorda (bankFile.getFullPathName());
        else
            setLastLocalPathL (bankFile.getFullPathName());
        ASSERT_TRUE (saveSettings());

        MidiDeviceBase::Options options;
        options.midi = midi;

        if (morda)
        {
            ptyUnit = std::make_unique<PtyInstrumentPort> (5);
            ASSERT_TRUE (ptyUnit->isOpen());
            ptyUnit->withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); });

            const auto node = juce::String (ptyUnit->getDevicePath()).fromFirstOccurrenceOf ("/dev/", false, false);
            sysfs.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", "MORDATRONE", node);
            setenv ("ORVEK_SYSFS_ROOT", sysfs.path().c_str(), 1);
        }
        else
        {
            midiUnit = std::make_unique<InProcessInstrumentLink> (3);
            midiUnit->withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); });
            midiUnit->plugInto (*midi);
        }

        editor = std::make_unique<TarqatroneManagerGui> (options);
        editor->setSize (1440, 900);
    }

    void TearDown() override
    {
        if (midiUnit != nullptr)
            midiUnit->setReceiver (nullptr);

        editor = nullptr;
        unsetenv ("ORVEK_SYSFS_ROOT");
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        selectLine (false);
        bankFile.deleteFile();
        resetSettings();
        saveSettings();
    }

    std::string unitPatchName (int bank, int slot)
    {
        auto read = [&] (SimulatedInstrument& u) { return u.patchName (bank, slot); };
        return ptyUnit != nullptr ? ptyUnit->withInstrument (read) : midiUnit->withInstrument (read);
    }

    /** How many requests with the code the unit has carried out. */
    int unitRequestCount (int code)
    {
        auto read = [code] (SimulatedInstrument& u)
        {
            const auto codes = u.requestCodes();
            return (int) std::count (codes.begin(), codes.end(), code);
        };
        return ptyUnit != nullptr ? ptyUnit->withInstrument (read) : midiUnit->withInstrument (read);
    }

    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    std::unique_ptr<InProcessInstrumentLink> midiUnit;
    std::unique_ptr<PtyInstrumentPort> ptyUnit;
    FakeSysfs sysfs;
    juce::File bankFile;
    std::unique_ptr<TarqatroneManagerGui> editor;
};
}

TEST_P (EditorWithUnit, ConnectsOnItsOwnListsTheUnitsBanksAndACopiedPatchArrives)
{
    const bool morda = GetParam();
    const int model = morda ? 5 : 3;

    // Found and asked for its model without the user doing anything; the
    // panel shows it on the message thread after the link has stored it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return g_connectedDeviceType == model; })) << editor->getStatusLine().getText();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getVersionPanel().getFirmwareText().isNotEmpty(); }));
    EXPECT_TRUE (editor->getModeSwitch().isEnabled());

    auto* left = editor->getLeftBrowser();
    auto* right = editor->getRightBrowser();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return left->currentLocation.path == bankFile.getFullPathName(); }));

    // The right pane's source switch, instrument half: the unit's banks are listed and the first one opens.
    right->locationBar->sourceSwitch.mouseDown (leftMouseEvent (right->locationBar->sourceSwitch, { 60.0f, 10.0f }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return right->source == 1 && LocationRecord::isUnitKind (right->currentLocation.kind)
                                         && right->currentLocation.bank == 0
                                         && right->listView->model->getEntryName (0).isNotEmpty(); }));
    EXPECT_GT (right->locationBar->pathCombo.getNumItems(), 1);
    EXPECT_EQ (right->listView->model->getEntryName (3).toStdString(), unitPatchName (0, 3));

    const auto image = editor->createComponentSnapshot ({ 0, 0, 1440, 900 }, true, 1.0f);
    saveTestArtefact (image, juce::String ("editor-with-unit-") + (morda ? "mordatrone" : "tarqatrone"));

    // On screen: the bank file's patch in the left pane's first tile, the unit's
    // names on every tile of the right one, each pane's source lit in the line's colour.
    const auto leftPicture = panepictures::pictureOf (*left);
    panepictures::expectSourceLit (*left, leftPicture, 0);
    EXPECT_GT (panepictures::nameInk (*left, leftPicture, 0), 20);
    EXPECT_EQ (panepictures::nameInk (*left, leftPicture, 1), 0);
    const auto rightPicture = panepictures::pictureOf (*right);
    panepictures::expectSourceLit (*right, rightPicture, 1);
    for (int slot : { 0, 63, 127 })
        EXPECT_GT (panepictures::nameInk (*right, rightPicture, slot), 20) << slot;

    // A patch copied from the bank file and pasted into the unit's bank at slot 6.
    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    left->listView->model->copySlots (first);
    right->listView->model->pasteAt (5, 1);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return unitPatchName (0, 5) == "Arrives Intact"; })) << editor->getStatusLine().getText();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return right->listView->model->getEntryName (5) == "Arrives Intact"; }));
}

TEST_P (EditorWithUnit, RenamingAUnitPatchToTheNameItHasSendsNothing)
{
    const bool morda = GetParam();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return g_connectedDeviceType == (morda ? 5 : 3); })) << editor->getStatusLine().getText();

    auto* right = editor->getRightBrowser();
    right->locationBar->sourceSwitch.mouseDown (leftMouseEvent (right->locationBar->sourceSwitch, { 60.0f, 10.0f }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return right->source == 1 && LocationRecord::isUnitKind (right->currentLocation.kind)
                                         && right->listView->model->getEntryName (4).isNotEmpty(); }));
    auto* model = right->listView->model.get();
    ASSERT_EQ (model->getEntryName (3).toStdString(), unitPatchName (0, 3));

    constexpr int renameCode = 8, burnCode = 20;
    ASSERT_EQ (unitRequestCount (renameCode), 0);
    ASSERT_EQ (unitRequestCount (burnCode), 0);

    // OK on the name as it stands, then a real rename of the next slot: the
    // unit carries out requests in the order they were sent, so once the
    // second arrives, anything the first sent has arrived too.
    namewindows::whenOpen ([] (MyAlertWindow& window) { namewindows::pressOk (window); });
    model->renameSlot (3);
    namewindows::whenOpen ([] (MyAlertWindow& window)
    {
        window.getTextEditor ("Multi Name")->setText ("Changed Name", false);
        namewindows::pressOk (window);
    });
    model->renameSlot (4);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return unitPatchName (0, 4) == "Changed Name" && unitRequestCount (burnCode) > 0; }))
        << editor->getStatusLine().getText();
    EXPECT_EQ (unitRequestCount (renameCode), 1);
    EXPECT_EQ (unitRequestCount (burnCode), 1);
    EXPECT_EQ (model->getEntryName (3).toStdString(), unitPatchName (0, 3));
}

INSTANTIATE_TEST_SUITE_P (Lines, EditorWithUnit, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "MordatroneOverSerial" : "TarqatroneOverMidi"; });

namespace
{
/** The Mordatrone line, its unit behind a pseudo-terminal that the moved
    sysfs tree lists as its USB serial port, and the port's node closed to
    this user (mode 0000): a user outside the dialout group, before the udev
    rule is installed. */
class EditorWithClosedPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        selectLine (true);
        setCdcPortSource (nullptr);
        resetSettings();
        setLastSizeFactor (100);
        setLastSelectUI ("MORDATRONE");
        ASSERT_TRUE (saveSettings());

        ASSERT_TRUE (unit.isOpen());
        const auto node = juce::String (unit.getDevicePath()).fromFirstOccurrenceOf ("/dev/", false, false);
        sysfs.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", "MORDATRONE", node);
        ASSERT_EQ (::chmod (unit.getDevicePath().c_str(), 0), 0);
        asNormalUser.emplace();

        MidiDeviceBase::Options options;
        options.midi = std::make_shared<FakeMidiBackend>();
        editor = std::make_unique<TarqatroneManagerGui> (options);
        editor->setSize (1440, 900);
    }

    void TearDown() override
    {
        editor = nullptr;
        asNormalUser.reset();
        selectLine (false);
        resetSettings();
        saveSettings();
    }

    PtyInstrumentPort unit { 5 };
    FakeSysfs sysfs;
    ScopedEnvironment sysfsRoot { "ORVEK_SYSFS_ROOT", sysfs.path().c_str() };
    std::optional<FileModesObeyed> asNormalUser;
    std::unique_ptr<TarqatroneManagerGui> editor;
};
}

TEST_F (EditorWithClosedPort, TheStatusLineSaysWhyTheFoundUnitIsNotConnected)
{
    const juce::String expected ("Mordatrone not detected! You may not use the instrument's port: "
                                 "install the udev rule, join the dialout group and log in again (see the README).");
    auto& statusLine = editor->getStatusLine();

    // On its own at start-up, then on CONNECT and on REFRESH.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return statusLine.getText() == expected; })) << statusLine.getText();

    const std::pair<const char*, std::function<void()>> clicks[] = {
        { "CONNECT", [&] { auto& panel = editor->getConnectPanel(); panel.mouseDown (leftMouseEvent (panel, { 74.0f, 48.0f })); } },
        { "REFRESH", [&] { editor->getToolbar()->getButton (Toolbar::refresh)->triggerClick(); } },
    };

    for (const auto& [what, click] : clicks)
    {
        statusLine.showText ({});
        click();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return statusLine.getText() == expected; })) << what << ": " << statusLine.getText();
    }

    EXPECT_EQ (g_connectedDeviceType, -1);
    EXPECT_EQ (unit.withInstrument ([] (SimulatedInstrument& u) { return u.requests.size(); }), 0u);

    // On screen the sentence is whole: its ink is as wide as the text set in
    // the line's font (not squeezed, not cut short), with room to spare.
    const auto picture = editor->createComponentSnapshot (statusLine.getBoundsInParent(), true, 1.0f);
    saveTestArtefact (picture, "status-line-port-closed");
    const auto ink = pixels::bounds (picture, picture.getBounds(), pixels::near (juce::Colour (0xffb69234), 60));
    EXPECT_NEAR ((float) ink.getWidth(), statusLine.getFont().getStringWidthFloat (expected), 6.0f);
    EXPECT_LT (ink.getRight(), picture.getWidth() * 3 / 4);

    // Once the user may open it, the same CONNECT finds the unit.
    asNormalUser.reset();
    ASSERT_EQ (::chmod (unit.getDevicePath().c_str(), 0600), 0);
    auto& panel = editor->getConnectPanel();
    panel.mouseDown (leftMouseEvent (panel, { 74.0f, 48.0f }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return g_connectedDeviceType == 5; })) << statusLine.getText();
}
