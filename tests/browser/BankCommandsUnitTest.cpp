/*
 * Runs Backup Unit and Restore Unit against a simulated unit connected over the program's whole
 * link, for two Tarqatrone-line models and the Mordatrone. SetUp connects the unit, rebuilds the
 * data folders and empties the backup folder, so file counts start at zero. Each test starts a
 * command with a completion callback that fills an optional, then drives the simulation with
 * runUntil until the optional holds a value. requestsAfterSettling counts the unit's requests
 * behind a bank-list fence, so counts taken before and after show whether anything was sent. The
 * Mordatrone-only fixture adds banks whose patches carry extension blocks of several sizes.
 */
#include "browser/BankCommands.h"

#include "banks/state/StatusText.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/SysExCodes.h"
#include "link/unit/UnitOperations.h"
#include "fakes/ScriptedBankDialogs.h"
#include "sim/ConnectedUnit.h"
#include "support/MordaBankBytes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

namespace
{
using Bytes = std::vector<uint8_t>;

// name labels the test instance and the printed parameter; model is the number handed to the
// commands.
struct Model
{
    const char* name;
    int model;
};

// gtest uses this to print a Model parameter by its name.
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
        // Deletes every file left in the backup folder, so later checks can count exactly what a
        // command wrote.
        for (const auto& old : backupFolder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            old.deleteFile();

        setStatusTextSink ([this] (const juce::String& text) { texts.add (text); });

    }

    void TearDown() override
    {
        setStatusTextSink (nullptr);
        unit = nullptr;
        // The shared backup image is reset, so nothing a test loaded into it reaches the next
        // test.
        resetBackupImage();
    }

    juce::String extension() const { return backupExtensionFor (GetParam().model); }

    /** The requests the unit has seen, other than bank lists, once everything
        posted so far has reached it: a bank-list request posted last is the
        fence, since the queue sends in order. */
    std::size_t requestsAfterSettling()
    {
        // Counts either only the bank-list requests (true) or every other request (false) the unit
        // has seen so far.
        const auto count = [this] (bool bankLists)
        {
            const auto codes = unit->requestCodes();
            return (std::size_t) std::count_if (codes.begin(), codes.end(),
                                                [bankLists] (int code) { return (code == REQ_GET_BANK_LIST) == bankLists; });
        };

        // One more bank-list request is posted and the unit is run until it arrives; because the
        // queue sends in order, every request posted earlier has arrived by then, and the fence
        // itself is left out of the returned count.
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

// Model 3 holds multis, model 1 does not, and model 6 is the Mordatrone, as the backup table test
// shows.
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
    // Waits until more than 20 requests have gone out, so the cancel comes in the middle of the
    // transfer.
    ASSERT_TRUE (unit->runUntil ([this] { return unit->requestCodes().size() > 20; }));
    unit->progress.state = TransferProgressSink::cancelPressed;
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));

    EXPECT_FALSE (*outcome);
    EXPECT_EQ (file.loadFileAsString(), "an older backup");
    // Only the older backup is left; hidden files are ignored in this count.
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
    // Unplugging mid-transfer must fail the backup and drop the connection.
    unit->unplug();
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));

    EXPECT_FALSE (*outcome);
    // A connected device type of -1 shows that no device is connected any more.
    EXPECT_EQ (g_connectedDeviceType.load(), -1) << "the connection is dropped";
    EXPECT_EQ (texts, juce::StringArray (CompletionText::backupIncomplete));
    EXPECT_EQ (file.loadFileAsString(), "an older backup");
    // Hidden files count here too, so a temporary file left behind would show up.
    EXPECT_EQ (backupFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file either";
}

TEST_P (BankCommandsOnUnit, BackupThatTheUnitStopsAnsweringSaysSoAndWritesNothing)
{
    const auto file = backupFolder.getChildFile ("new." + extension());
    answer = file.getFullPathName();
    // The simulated unit stops answering after 30 requests; the lambda's return value is unused.
    unit->withUnit ([] (SimulatedInstrument& u) { u.faults.disappearAfterRequests = 30; return 0; });

    std::optional<bool> outcome;
    backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }, 120000));

    EXPECT_FALSE (*outcome);
    EXPECT_EQ (texts[texts.size() - 1], CompletionText::backupIncomplete) << texts.joinIntoString ("|");
    // The communication error is posted before the final backupIncomplete text, which must be the
    // last one.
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
    // The image is held as soon as backupUnit returns, while the transfer is still running, and is
    // freed once the outcome arrives.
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
    // The same archive bytes cut at half their length.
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
        // The one question is the chooser; an unreadable file never reaches the YES/NO box.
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

//==============================================================================
namespace
{
/** Backup and Restore of Mordatrone banks whose patches carry extension blocks. */
class MordaBlocksOnUnit : public BankCommandsOnUnit
{
protected:
    /** A block over the 64 KiB the readers once kept, or a bank whose blocks
        come to more than a bank file may hold; in bank A or multi bank M1. */
    struct Case
    {
        // name traces the case, multi chooses multi bank M1 over bank A, blocks gives each slot's
        // extension block size, and kept says whether the bank fits and is expected to go through.
        const char* name;
        bool multi;
        std::function<uint32_t (int slot)> blocks;
        bool kept;
    };

    static std::vector<Case> cases()
    {
        // 102400 bytes in slot 0 and none elsewhere, against 9000 bytes in every one of the 128
        // slots.
        const auto largeBlockInSlot0 = [] (int slot) { return slot == 0 ? 102400u : 0u; };
        const auto blocksOver = [] (int) { return 9000u; };
        return { { "BankABlockOfAHundredKilobytes",  false, largeBlockInSlot0, true },
                 { "BankAOverTheAllowance",          false, blocksOver,        false },
                 { "MultiM1BlockOfAHundredKilobytes", true, largeBlockInSlot0, true },
                 { "MultiM1OverTheAllowance",         true, blocksOver,        false } };
    }

    /** The unit's bank A (or multi bank M1 and its parts), slot by slot:
        each slot's records as mordabytes::slotRecords lays them out. */
    std::vector<std::vector<mordabytes::Bytes>> unitBank (bool multi)
    {
        // For multi bank M1 each slot is the multi record followed by the patch records at the
        // same slot of patch banks 8 and 13; otherwise it is the single patch of bank 0.
        const auto memory = unit->memory();
        std::vector<std::vector<mordabytes::Bytes>> slots;

        for (int slot = 0; slot < 128; ++slot)
            slots.push_back (multi ? std::vector<mordabytes::Bytes> { memory.multis[0][(size_t) slot], memory.patches[8][(size_t) slot],
                                                                     memory.patches[13][(size_t) slot] }
                                   : std::vector<mordabytes::Bytes> { memory.patches[0][(size_t) slot] });

        return slots;
    }

    static std::vector<std::vector<mordabytes::Bytes>> bankRecords (const Case& c)
    {
        // The records the unit should hold after a restore of this case, built slot by slot with
        // the same block sizes the case gives.
        std::vector<std::vector<mordabytes::Bytes>> slots;

        for (int slot = 0; slot < 128; ++slot)
            slots.push_back (mordabytes::slotRecords (c.multi, slot, c.blocks (slot)));

        return slots;
    }
};

// Only model 6 is run, since extension blocks belong to the Mordatrone.
INSTANTIATE_TEST_SUITE_P (Models, MordaBlocksOnUnit, ::testing::Values (Model { "Mordatrone", 6 }),
                          [] (const ::testing::TestParamInfo<Model>& info) { return std::string (info.param.name); });
}

// Restore sends every block a backup holds, whole; a backup with a bank over
// the allowance is refused with a sentence and nothing is sent.
TEST_P (MordaBlocksOnUnit, RestoreSendsEveryBlockOrRefusesTheBackupWithASentence)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        // A backup archive whose one entry is bank A or M1 written from the case's block sizes.
        const auto archive = mordabytes::backupWith (c.multi ? "M1" : "A", mordabytes::bankFile (c.multi, c.blocks));
        const auto file = backupFolder.getChildFile (juce::String (c.name) + "." + extension());
        ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));
        // The unit's bank and request count before the restore, to show that a refused backup
        // changed nothing.
        const auto unitBefore = unitBank (c.multi);
        const auto requestsBefore = requestsAfterSettling();

        answer = file.getFullPathName();
        texts.clear();
        std::optional<bool> outcome;
        restoreUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });

        // A bank over the allowance is refused before anything is sent: one sentence naming the
        // bank and the byte limit, no new requests, and the unit's bank unchanged.
        if (! c.kept)
        {
            const auto reason = "The backup file " + file.getFileName() + " holds " + (c.multi ? "multi bank M1" : "bank A")
                              + ", which is larger than any bank file of its kind (more than "
                              + (c.multi ? "3,444,253" : "1,705,501") + " bytes).";
            EXPECT_EQ (texts, juce::StringArray (unreadableBackupText (file.getFileName(), reason)));
            EXPECT_EQ (requestsAfterSettling(), requestsBefore);
            EXPECT_TRUE (unitBank (c.multi) == unitBefore);
            continue;
        }

        // A bank that fits must finish, and the unit then holds every record of the backup
        // including its block.
        ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }));
        EXPECT_TRUE (*outcome);
        EXPECT_TRUE (unitBank (c.multi) == bankRecords (c)) << "every patch, its block included, as the backup holds it";
    }
}

// A backup keeps every block the unit holds, byte for byte; a unit whose bank
// is over the allowance is told of, and no file is written.
TEST_P (MordaBlocksOnUnit, BackupKeepsEveryBlockOrSaysWhyNoFileIsWritten)
{
    // The unit's memory is restored to this copy at the start of each case, so records of an
    // earlier case do not linger.
    const auto original = unit->memory();

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto records = bankRecords (c);
        // Writes the case's records into the unit's bank A, or into M1 and its two part banks.
        unit->withUnit ([&] (SimulatedInstrument& u)
        {
            u.memory = original;

            for (int slot = 0; slot < 128; ++slot)
            {
                if (c.multi)
                {
                    u.memory.multis[0][(size_t) slot] = records[(size_t) slot][0];
                    u.memory.patches[8][(size_t) slot] = records[(size_t) slot][1];
                    u.memory.patches[13][(size_t) slot] = records[(size_t) slot][2];
                }
                else
                {
                    u.memory.patches[0][(size_t) slot] = records[(size_t) slot][0];
                }
            }

            return 0;
        });

        const auto file = backupFolder.getChildFile (juce::String (c.name) + "." + extension());
        answer = file.getFullPathName();
        texts.clear();
        std::optional<bool> outcome;
        backupUnit (GetParam().model, [&outcome] (bool succeeded) { outcome = succeeded; });
        ASSERT_TRUE (unit->runUntil ([&outcome] { return outcome.has_value(); }, 120000));

        // A kept bank's entry in the written file must equal the bank file built from the same
        // block sizes, byte for byte.
        if (c.kept)
        {
            EXPECT_TRUE (*outcome);
            const auto expected = mordabytes::bankFile (c.multi, c.blocks);
            EXPECT_EQ (mordabytes::entryOf (file, c.multi ? "M1" : "A"), juce::MemoryBlock (expected.data(), expected.size()));
            continue;
        }

        // A bank over the allowance fails the backup with one sentence giving the limit, and no
        // file is written.
        EXPECT_FALSE (*outcome);
        EXPECT_EQ (texts, juce::StringArray (juce::String ("The backup file could not be written: ") + (c.multi ? "multi bank M1" : "bank A")
                                             + " of the unit is larger than any bank file (more than "
                                             + (c.multi ? "3,444,253" : "1,705,501") + " bytes), so no backup could hold it whole."));
        EXPECT_FALSE (file.exists());
    }
}
