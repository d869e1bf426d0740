#include "browser/BankCommands.h"

#include "banks/state/StatusText.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/SysExCodes.h"
#include "link/unit/UnitOperations.h"
#include "fakes/ScriptedBankDialogs.h"
#include "sim/ConnectedUnit.h"

#include <gtest/gtest.h>
#include <algorithm>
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

    }

    void TearDown() override
    {
        setStatusTextSink (nullptr);
        unit = nullptr;
        resetBackupImage();
    }

    juce::String extension() const { return backupExtensionFor (GetParam().model); }

    /** The requests the unit has seen, other than bank lists, once everything
        posted so far has reached it: a bank-list request posted last is the
        fence, since the queue sends in order. */
    std::size_t requestsAfterSettling()
    {
        const auto count = [this] (bool bankLists)
        {
            const auto codes = unit->requestCodes();
            return (std::size_t) std::count_if (codes.begin(), codes.end(),
                                                [bankLists] (int code) { return (code == REQ_GET_BANK_LIST) == bankLists; });
        };

        const auto fencesBefore = count (true);
        unitRequestBankList();
        EXPECT_TRUE (unit->runUntil ([&] { return count (true) > fencesBefore; }));
        return count (false);
    }

    std::unique_ptr<ConnectedUnit> unit;
    juce::File backupFolder;
    juce::StringArray texts;
    ScriptedBankDialogs dialogs;
    juce::StringArray& asked = dialogs.asked;
    juce::String& answer = dialogs.answer;
};

INSTANTIATE_TEST_SUITE_P (Models, BankCommandsOnUnit,
                          ::testing::Values (Model { "ZentarWithMultis", 3 }, Model { "PramvaleWithoutMultis", 1 },
                                             Model { "Mordatrone", 6 }),
                          [] (const ::testing::TestParamInfo<Model>& info) { return std::string (info.param.name); });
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

TEST_P (BankCommandsOnUnit, BackupCutOffByAnUnplugSaysSoAndWritesNothing)
{
    const auto file = backupFolder.getChildFile ("unit." + extension());
    ASSERT_TRUE (file.replaceWithText ("an older backup"));

    answer = file.getFullPathName();
    std::optional<bool> outcome;
    backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE (unit->runUntil ([this] { return unit->requestCodes().size() > 20; }));
    unit->unplug();
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));

    EXPECT_FALSE (*outcome);
    EXPECT_EQ (g_connectedDeviceType.load(), -1) << "the connection is dropped";
    EXPECT_EQ (texts, juce::StringArray (CompletionText::backupIncomplete));
    EXPECT_EQ (file.loadFileAsString(), "an older backup");
    EXPECT_EQ (backupFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file either";
}

TEST_P (BankCommandsOnUnit, BackupThatTheUnitStopsAnsweringSaysSoAndWritesNothing)
{
    const auto file = backupFolder.getChildFile ("new." + extension());
    answer = file.getFullPathName();
    unit->withUnit ([] (SimulatedInstrument& u) { u.faults.disappearAfterRequests = 30; return 0; });

    std::optional<bool> outcome;
    backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }, 120000));

    EXPECT_FALSE (*outcome);
    EXPECT_EQ (texts[texts.size() - 1], CompletionText::backupIncomplete) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains (DispatcherText::communicationError)) << "the cause comes first";
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (backupFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_P (BankCommandsOnUnit, TheImageIsFreedOnceABackupOrARestoreHasGoneThrough)
{
    const auto file = backupFolder.getChildFile ("unit." + extension());
    answer = file.getFullPathName();

    std::optional<bool> outcome;
    backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    EXPECT_TRUE (backupImageIsHeld());
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));
    EXPECT_TRUE (*outcome);
    EXPECT_FALSE (backupImageIsHeld());

    // What was saved is the full backup: it reads back, and restores.
    ASSERT_TRUE (loadBackupFile (file.getFullPathName()));
    releaseBackupImage();

    outcome.reset();
    restoreUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    EXPECT_TRUE (backupImageIsHeld());
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));
    EXPECT_TRUE (*outcome);
    EXPECT_FALSE (backupImageIsHeld());

    // Answered NO: nothing is sent, and the read file is not kept either.
    dialogs.yes = false;
    restoreUnit (GetParam().model, {});
    EXPECT_FALSE (backupImageIsHeld());
}

TEST_P (BankCommandsOnUnit, BackupThatIsNotReadableIsRefusedBeforeAnythingIsSent)
{
    // An archive with nothing of a backup in it and a cut-off archive.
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

    // Each refusal says what is wrong with the file.
    for (const auto& [damaged, wrong] : { std::pair (other, "holds nothing of a unit backup"),
                                          std::pair (cut, "is cut short or damaged") })
    {
        answer = damaged.getFullPathName();
        texts.clear();
        asked.clear();
        restoreUnit (GetParam().model, {});
        const auto reason = "The backup file " + damaged.getFileName() + " " + wrong + ".";
        EXPECT_EQ (texts, juce::StringArray (unreadableBackupText (damaged.getFileName(), reason)));
        EXPECT_EQ (texts[0], "Restore failed! " + reason + " Nothing was sent.");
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
