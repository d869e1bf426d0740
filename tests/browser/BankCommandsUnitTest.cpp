#include "browser/BankCommands.h"

#include "banks/StatusText.h"
#include "banks/UnitBackupImage.h"
#include "banks/UserFolders.h"
#include "sim/ConnectedUnit.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
using Bytes = std::vector<uint8_t>;

struct Model
{
    const char* name;
    int model;
};

std::ostream& operator<< (std::ostream& out, const Model& m) { return out << m.name; }

/** Backup Unit and Restore Unit against a simulated unit on the program's
    whole link, with the chooser and the YES/NO box answered by script. */
class BankCommandsOnUnit : public ::testing::TestWithParam<Model>
{
protected:
    void SetUp() override
    {
        unit = std::make_unique<ConnectedUnit> (GetParam().model);
        ASSERT_TRUE (unit->connect());
        ASSERT_TRUE (createDataFolders());
        backupFolder = juce::File (getFolderPath (getLineFolders(), FolderKeys::backup));
        for (const auto& old : backupFolder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            old.deleteFile();

        setStatusTextSink ([this] (const juce::String& text) { texts.add (text); });

        BankCommandDialogs dialogs;
        dialogs.chooseSaveFile = [this] (const juce::String& title, const juce::String& pattern, const juce::File& start)
        {
            asked.add (title + "|" + pattern + "|" + start.getFullPathName());
            return answer;
        };
        dialogs.chooseExistingFile = dialogs.chooseSaveFile;
        dialogs.askYesNo = [this] (const juce::String& title, const juce::String& message)
        {
            asked.add (title + "|" + message);
            return yes;
        };
        setBankCommandDialogs (dialogs);
    }

    void TearDown() override
    {
        setBankCommandDialogs ({});
        setStatusTextSink (nullptr);
        unit = nullptr;
        resetBackupImage();
    }

    bool hasMultis() const         { return GetParam().model != 1; }
    juce::String extension() const { return backupExtensionFor (GetParam().model); }

    /** Runs the command and waits for its sequence to end. */
    std::optional<bool> run (void (*command) (int, SequenceOutcome), int timeoutMs = 100000)
    {
        std::optional<bool> outcome;
        command (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
        unit->runUntil ([&outcome] { return outcome.has_value(); }, timeoutMs);
        return outcome;
    }

    /** Lets whatever was posted reach the unit, then the requests it has seen. */
    std::size_t requestsAfterSettling()
    {
        unit->runUntil ([] { return false; }, 300);
        return unit->requestCodes().size();
    }

    std::unique_ptr<ConnectedUnit> unit;
    juce::File backupFolder;
    juce::StringArray texts, asked;
    juce::String answer;
    bool yes = true;
};

INSTANTIATE_TEST_SUITE_P (Models, BankCommandsOnUnit,
                          ::testing::Values (Model { "ZentarWithMultis", 3 }, Model { "PramvaleWithoutMultis", 1 },
                                             Model { "Mordatrone", 6 }),
                          [] (const ::testing::TestParamInfo<Model>& info) { return std::string (info.param.name); });
}

TEST_P (BankCommandsOnUnit, BackupReplacesTheOldFileAndRestorePutsTheUnitBackByteForByte)
{
    const auto file = backupFolder.getChildFile ("unit." + extension());
    ASSERT_TRUE (file.replaceWithText ("an older backup"));
    const auto original = unit->memory();

    answer = file.getFullPathName();
    const auto backedUp = run (backupUnit);
    ASSERT_TRUE (backedUp.has_value());
    EXPECT_TRUE (*backedUp);
    EXPECT_TRUE (asked[0].startsWith ("Backup Unit|*." + extension() + ";"));
    EXPECT_TRUE (asked[0].endsWith ("|" + backupFolder.getFullPathName()));
    EXPECT_EQ (theBackupImage().multis[0].isFull(), hasMultis());

    auto reread = std::make_unique<UnitBackupImage>();
    ASSERT_TRUE (reread->load (file.getFullPathName())) << "the new backup replaced the old file";
    EXPECT_TRUE (reread->banks[7].isFull());
    EXPECT_EQ (reread->multis[4].isFull(), hasMultis());

    // Change everything the backup holds, then restore it.
    unit->withUnit ([this] (SimulatedInstrument& u)
    {
        u.memory.patches[0][5] = u.makePatch ("CHANGED", 999);
        u.memory.patches[7][127].clear();
        if (hasMultis())
        {
            u.memory.patches[8][1] = u.makePatch ("PART", 998);
            u.memory.multis[4][0] = u.makeMultiRecord ("MULTI", 997);
        }
        u.memory.favourites = { 7 };
        u.memory.microTunings[3] = { 1, 2, 3 };
        if (u.isMordaLine())
            u.memory.phrase = { 5 };
        return 0;
    });
    const auto changed = unit->memory();
    ASSERT_NE (unitDifferences (changed, original), "");

    // NO sends nothing.
    const auto requestsBefore = requestsAfterSettling();
    yes = false;
    restoreUnit (GetParam().model, {});
    EXPECT_EQ (requestsAfterSettling(), requestsBefore);
    EXPECT_EQ (asked.size(), 3);
    EXPECT_EQ (asked[2], juce::String ("WARNING!|This will replace ALL banks on the ")
                             + (GetParam().model >= 5 ? "Mordatrone" : "Tarqatrone") + ". Proceed?");
    EXPECT_EQ (unitDifferences (unit->memory(), changed), "");

    yes = true;
    const auto restored = run (restoreUnit);
    ASSERT_TRUE (restored.has_value());
    EXPECT_TRUE (*restored);
    EXPECT_TRUE (asked[3].startsWith ("Restore Unit|*." + extension() + ";"));

    const auto after = unit->withUnit ([] (SimulatedInstrument& u) { return std::make_pair (u.memory, u.flash); });
    EXPECT_EQ (unitDifferences (after.first, original), "");
    EXPECT_EQ (unitDifferences (after.second, original), "") << "burned";
}

TEST_P (BankCommandsOnUnit, CancelledBackupLeavesTheOldFileAsItWas)
{
    const auto file = backupFolder.getChildFile ("unit." + extension());
    ASSERT_TRUE (file.replaceWithText ("an older backup"));

    answer = file.getFullPathName();
    std::optional<bool> outcome;
    backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE (unit->runUntil ([this] { return unit->requestCodes().size() > 20; }));
    unit->progress.state = TransferProgressSink::cancelPressed;
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));

    EXPECT_FALSE (*outcome);
    EXPECT_EQ (file.loadFileAsString(), "an older backup");
    EXPECT_EQ (backupFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
}

TEST_P (BankCommandsOnUnit, BackupThatIsNotReadableIsRefusedBeforeAnythingIsSent)
{
    // Another line's backup, a cut-off archive and a bank file under a backup's name.
    const bool morda = unit->withUnit ([] (SimulatedInstrument& u) { return u.isMordaLine(); });
    juce::MemoryOutputStream zipBytes;
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("x", 1, false), 0,
                          morda ? "Bank A/list.xml" : "Bank A.Mordatrone", {});
        builder.writeToStream (zipBytes, nullptr);
    }

    const auto other = backupFolder.getChildFile ("other." + extension());
    const auto cut = backupFolder.getChildFile ("cut." + extension());
    ASSERT_TRUE (other.replaceWithData (zipBytes.getData(), zipBytes.getDataSize()));
    ASSERT_TRUE (cut.replaceWithData (zipBytes.getData(), zipBytes.getDataSize() / 2));

    // Something an earlier restore left in the image must not travel either.
    theBackupImage().microTunings[0].length = 4;

    const auto requestsBefore = requestsAfterSettling();

    for (const auto& damaged : { other, cut })
    {
        answer = damaged.getFullPathName();
        texts.clear();
        asked.clear();
        restoreUnit (GetParam().model, {});
        EXPECT_EQ (texts, juce::StringArray (unreadableBackupText (damaged.getFileName())));
        EXPECT_EQ (asked.size(), 1) << "no YES/NO box for a file that cannot be restored";
    }

    // A vanished file.
    answer = backupFolder.getChildFile ("gone." + extension()).getFullPathName();
    texts.clear();
    restoreUnit (GetParam().model, {});
    EXPECT_EQ (texts, juce::StringArray (BankCommandTexts::fileMissing));

    EXPECT_EQ (requestsAfterSettling(), requestsBefore);
    EXPECT_EQ (theBackupImage().microTunings[0].length, 0u);
}
