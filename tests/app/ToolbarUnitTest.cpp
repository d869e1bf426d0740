/*
 * Drives the toolbar's Backup Unit and Restore Unit buttons against a connected unit for each of
 * three models, with the file chooser and the YES/NO box answered by ScriptedBankDialogs. SetUp
 * connects the unit, makes the data folders, collects status texts and wires the toolbar's
 * onCommand to ToolbarCommands. TearDown unhooks the status sink before the unit goes. The one
 * test backs up over an existing file, changes the unit, declines one restore and accepts a
 * second, then compares both memory and flash with the starting memory.
 */
#include "app/Toolbar.h"
#include "app/ToolbarCommands.h"
#include "banks/state/StatusText.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "fakes/ScriptedBankDialogs.h"
#include "sim/ConnectedUnit.h"

#include <gtest/gtest.h>

namespace
{
// One test parameter: name labels the instantiation and failure output, and model is the number
// handed to ConnectedUnit and backupExtensionFor.
struct Model
{
    const char* name;
    int model;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<< (std::ostream& out, const Model& m) { return out << m.name; }

// A 1440 by 900 component that ignores every message; the toolbar and the commands are both built
// on it.
struct EditorStandIn : public juce::Component, public juce::MessageListener
{
    EditorStandIn() { setSize (1440, 900); }
    void handleMessage (const juce::Message&) override {}
};

/** Backup Unit and Restore Unit clicked on the toolbar against a simulated
    unit on the program's whole link; the chooser and the YES/NO box answer
    by script. */
class ToolbarOnUnit : public ::testing::TestWithParam<Model>
{
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the body may rely on
    // a connected unit and existing folders.
    void SetUp() override
    {
        unit = std::make_unique<ConnectedUnit> (GetParam().model);
        ASSERT_TRUE (unit->connect());
        unit->useLargeMidiSlices();
        ASSERT_TRUE (createDataFolders());
        backupFolder = juce::File (getFolderPath (getLineFolders(), FolderKeys::backup));
        // Status texts are kept so the test can check that no communication error was reported;
        // the lambda captures this, which is why TearDown clears the sink first.
        setStatusTextSink ([this] (const juce::String& text) { texts.add (text); });

        toolbar.build (false);
        // Clicks take the program's own route: toolbar button, then onCommand, then
        // ToolbarCommands::run.
        toolbar.onCommand = [this] (Toolbar::Command c) { commands.run (c); };
        // Counted on each call; one declined and one accepted restore together give the 2 the test
        // expects.
        commands.panes.reloadInstrumentPanes = [this] { ++instrumentReloads; };
    }

    void TearDown() override
    {
        // Cleared before the unit goes, so no late text reaches this fixture's array.
        setStatusTextSink (nullptr);
        unit = nullptr;
        resetBackupImage();
    }

    /** Clicks the button and waits until the unit has seen the sequence through. */
    bool clickAndWait (Toolbar::Command command)
    {
        // The count is taken before the click, so only this click's requests count. With 40
        // before, the wait ends once more than 50 are logged and the unit is idle, or when
        // runUntil gives up after 100000; runUntil's result is returned.
        const auto before = unit->requestCodes().size();
        toolbar.getButton (command)->triggerClick();
        return unit->runUntil ([&] { return unit->requestCodes().size() > before + 10 && unit->isIdle(); }, 100000);
    }

    // Members are built in declaration order, so editor exists before toolbar and commands take
    // it.
    std::unique_ptr<ConnectedUnit> unit;
    EditorStandIn editor;
    Toolbar toolbar { editor };
    std::shared_ptr<CommonWaitWindow> waitWindow;
    ToolbarCommands commands { editor, waitWindow };
    // answer goes to the chooser and yes to the YES/NO box; asked collects each prompt in the
    // order shown.
    ScriptedBankDialogs dialogs;
    juce::File backupFolder;
    juce::StringArray texts;
    int instrumentReloads = 0;
};

INSTANTIATE_TEST_SUITE_P (Models, ToolbarOnUnit,
                          ::testing::Values (Model { "ZentarWithMultis", 3 }, Model { "PramvaleWithoutMultis", 1 },
                                             Model { "Mordatrone", 6 }),
                          [] (const ::testing::TestParamInfo<Model>& info) { return std::string (info.param.name); });
}

TEST_P (ToolbarOnUnit, BackupReplacesTheOldFileAndRestorePutsTheUnitBackByteForByte)
{
    const bool hasMultis = GetParam().model != 1;
    const auto extension = backupExtensionFor (GetParam().model);
    const auto file = backupFolder.getChildFile ("unit." + extension);
    // A file already sits at the path, so the reread below succeeding shows that the backup
    // replaced it.
    ASSERT_TRUE (file.replaceWithText ("an older backup"));
    const auto original = unit->memory();

    dialogs.answer = file.getFullPathName();
    ASSERT_TRUE (clickAndWait (Toolbar::backupUnit));
    // asked[0] is the backup chooser, with its title, filter and folder joined by '|'.
    EXPECT_TRUE (dialogs.asked[0].startsWith ("Backup Unit|*." + extension + ";"));
    EXPECT_TRUE (dialogs.asked[0].endsWith ("|" + backupFolder.getFullPathName()));

    auto reread = std::make_unique<UnitBackupImage>();
    ASSERT_TRUE (reread->load (file.getFullPathName())) << "the new backup replaced the old file";
    EXPECT_TRUE (reread->banks[7].isFull());
    // multis[4] is full only for models other than 1.
    EXPECT_EQ (reread->multis[4].isFull(), hasMultis);

    // Change everything the backup holds, then restore it.
    unit->withUnit ([hasMultis] (SimulatedInstrument& u)
    {
        u.memory.patches[0][5] = u.makePatch ("CHANGED", 999);
        u.memory.patches[7][127].clear();
        if (hasMultis)
        {
            u.memory.patches[8][1] = u.makePatch ("PART", 998);
            u.memory.multis[4][0] = u.makeMultiRecord ("MULTI", 997);
        }
        u.memory.favourites = { 7 };
        u.memory.microTunings[3] = { 1, 2, 3 };
        if (u.isMordaLine())
            u.memory.phrase = { 5 };
        // withUnit hands back the lambda's result; here the value is not used.
        return 0;
    });
    const auto changed = unit->memory();
    // Guards the final comparison: if nothing had changed, an equal unit after the restore would
    // prove nothing.
    ASSERT_NE (unitDifferences (changed, original), "");

    // NO sends nothing.
    dialogs.yes = false;
    const auto requestsBefore = unit->requestCodes().size();
    toolbar.getButton (Toolbar::restoreUnit)->triggerClick();
    // A declined restore still reloads the instrument panes, so the first reload marks the NO as
    // handled. The further 300 with a never-true predicate gives late requests a chance to show.
    unit->runUntil ([this] { return instrumentReloads > 0; });
    unit->runUntil ([] { return false; }, 300);
    EXPECT_EQ (unit->requestCodes().size(), requestsBefore);
    // asked[1] was this restore's chooser and asked[2] its warning; models 5 and up are named
    // Mordatrone.
    EXPECT_EQ (dialogs.asked[2], juce::String ("WARNING!|This will replace ALL banks on the ")
                                     + (GetParam().model >= 5 ? "Mordatrone" : "Tarqatrone") + ". Proceed?");

    dialogs.yes = true;
    ASSERT_TRUE (clickAndWait (Toolbar::restoreUnit));
    // The second restore's chooser follows the first restore's chooser and warning.
    EXPECT_TRUE (dialogs.asked[3].startsWith ("Restore Unit|*." + extension + ";"));
    EXPECT_EQ (instrumentReloads, 2);

    // Memory and flash come from one withUnit call, so both describe the same moment; flash must
    // match too, which shows the restore was also burned.
    const auto after = unit->withUnit ([] (SimulatedInstrument& u) { return std::make_pair (u.memory, u.flash); });
    EXPECT_EQ (unitDifferences (after.first, original), "");
    EXPECT_EQ (unitDifferences (after.second, original), "") << "burned";
    // On failure the collected texts are printed, joined by '|'.
    EXPECT_FALSE (texts.contains ("Communication error. Please check the connection and try again.")) << texts.joinIntoString ("|");
}
