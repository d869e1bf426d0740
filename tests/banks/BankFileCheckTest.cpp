#include "ManagerTestSupport.h"

#include "banks/files/BankFileCheck.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/manager/BankEditTexts.h"

#include <gtest/gtest.h>

using namespace managertest;

namespace
{
/** Bank files that do not hold one whole bank of the kind their name
    promises, opened the way a browser pane opens them. */
class IncompleteBankFile : public ManagerFixture
{
protected:
    /** A file named name + the kind's extension holding bytes. */
    juce::File fileWith (Kind kind, const juce::String& name, const void* bytes, size_t size)
    {
        const auto file = folder.getChildFile (name + extensionOf (kind));
        EXPECT_TRUE (file.replaceWithData (bytes, size));
        return file;
    }

    juce::File fileWith (Kind kind, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return fileWith (kind, name, bytes.getData(), bytes.getSize());
    }

    /** A Tarqatrone or Mordatrone backup of the line, with one full bank. */
    juce::MemoryBlock backupBytes (bool morda)
    {
        const LineScope line (morda);
        auto image = std::make_unique<UnitBackupImage>();

        for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            putPatch (image->banks[0], slot, "B", slot);

        image->favourites.ids = { 1, 2 };
        const auto file = folder.getChildFile ("unit.backup");
        EXPECT_TRUE (writeBackupArchive (*image, file.getFullPathName()));
        return bytesOf (file);
    }

    /** Opens the file and checks it is held read-only with a text that names
        it and says what is wrong; then every edit is refused with that text
        and the file keeps every byte. Returns the text. */
    juce::String expectRefusedWhole (Kind kind, const juce::File& file, const juce::String& whatIsWrong)
    {
        const LineScope line (isMorda (kind));
        const auto bytes = bytesOf (file);

        // Something on the clipboard to paste.
        const auto good = open (kind, makeFullBankFile (kind, "clipboard", 2));
        manager->copyToClipboard (good, slots ({ { 0, 1 } }));
        manager->releasePane (good);
        status.take();

        const auto pane = open (kind, file);
        EXPECT_GE (pane, 0);
        EXPECT_TRUE (manager->isPaneReadOnly (pane));
        const auto reason = manager->getPaneReadOnlyText (pane);
        EXPECT_TRUE (reason.contains (file.getFileName())) << reason;
        EXPECT_TRUE (reason.contains (whatIsWrong)) << reason;
        EXPECT_EQ (status.take(), said (reason));

        manager->renamePatch (pane, 0, "Overwritten");
        manager->pasteFromClipboard (pane, 0, 1);
        manager->deletePatches (pane, slots ({ { 0, 1 } }));
        manager->sortPatches (pane, { 1, 0 });
        manager->waitForEditJobs();
        EXPECT_EQ (status.take(), said (reason, reason, reason, reason));
        EXPECT_EQ (bytesOf (file), bytes);

        manager->releasePane (pane);
        return reason;
    }
};

class CutBankFile : public IncompleteBankFile, public ::testing::WithParamInterface<Kind> {};
}

TEST_P (CutBankFile, OpensReadOnlyWhereverItIsCutAndIsNeverSavedOver)
{
    const auto kind = GetParam();
    const auto whole = bytesOf (makeFullBankFile (kind, "whole", 6));
    const auto size = whole.getSize();

    // The file's first bytes only, from none to all but the last.
    for (auto length : { size_t (0), size_t (1), size_t (2), size_t (15), size_t (28), size_t (29), size_t (40),
                         size / 3, size / 2, size - 22, size - 1 })
    {
        SCOPED_TRACE (std::to_string (length) + " of " + std::to_string (size) + " bytes");
        const auto file = fileWith (kind, "Cut" + juce::String ((int) length), whole.getData(), length);

        // JUCE deletes a file it is to fill with nothing.
        if (length == 0)
        {
            ASSERT_TRUE (file.create());
        }

        // A Tarqatrone file without even the zip mark cannot be read at all.
        const bool unreadable = ! isMorda (kind) && length < 2;
        const auto reason = expectRefusedWhole (kind, file, unreadable ? "Could not read" : "");

        if (! unreadable)
        {
            EXPECT_TRUE (reason.contains ("is cut short or damaged") || reason.contains ("is damaged")) << reason;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllKinds, CutBankFile, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

TEST_F (IncompleteBankFile, WrongKindsAndAZipMarkAloneOpenReadOnlyWithWhatIsWrong)
{
    const auto tarqaMulti = bytesOf (makeFullBankFile (Kind::tarqaMulti, "multi", 3));
    const auto tarqaSingle = bytesOf (makeFullBankFile (Kind::tarqaSingle, "single", 3));
    const auto mordaMulti = bytesOf (makeFullBankFile (Kind::mordaMulti, "multi", 3));
    const auto mordaSingle = bytesOf (makeFullBankFile (Kind::mordaSingle, "single", 3));
    const auto zipMark = juce::MemoryBlock ("PK", 2);
    const auto zipArchive = "is a zip archive (a unit backup or a Tarqatrone file), not a Mordatrone bank";

    struct Case { Kind kind; const char* name; juce::MemoryBlock bytes; const char* whatIsWrong; };
    const Case cases[] {
        { Kind::tarqaSingle, "Backup",       backupBytes (false), "holds a unit backup, not a bank" },
        { Kind::tarqaMulti,  "Backup",       backupBytes (false), "holds a unit backup, not a bank" },
        { Kind::mordaSingle, "Backup",       backupBytes (true),  zipArchive },
        { Kind::mordaMulti,  "Backup",       backupBytes (true),  zipArchive },
        { Kind::tarqaSingle, "MultiInside",  tarqaMulti,          "holds a multi bank, not a single bank" },
        { Kind::tarqaMulti,  "SingleInside", tarqaSingle,         "holds a single bank, not a multi bank" },
        { Kind::mordaSingle, "MultiInside",  mordaMulti,          "holds a multi bank, not a single bank" },
        { Kind::mordaMulti,  "SingleInside", mordaSingle,         "holds a single bank, not a multi bank" },
        { Kind::tarqaSingle, "ZipMark",      zipMark,             "is cut short or damaged" },
        { Kind::tarqaMulti,  "ZipMark",      zipMark,             "is cut short or damaged" },
        { Kind::mordaSingle, "ZipMark",      zipMark,             zipArchive },
        { Kind::mordaMulti,  "ZipMark",      zipMark,             zipArchive },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + extensionOf (c.kind));
        const auto file = fileWith (c.kind, c.name, c.bytes);
        const auto reason = expectRefusedWhole (c.kind, file, c.whatIsWrong);
        EXPECT_EQ (reason, BankEditTexts::damaged (BankFileCheck::problemText (file.getFullPathName(), c.whatIsWrong)));
    }
}

TEST_F (IncompleteBankFile, WholeBanksOfEveryKindStillOpenEditable)
{
    for (auto kind : allKinds)
    {
        SCOPED_TRACE (kindName (kind));
        const LineScope line (isMorda (kind));

        for (int count : { 0, 1, 128 })
        {
            const auto pane = open (kind, makeFullBankFile (kind, "whole" + juce::String (count), count));
            EXPECT_FALSE (manager->isPaneReadOnly (pane)) << count << " " << manager->getPaneReadOnlyText (pane);
            manager->releasePane (pane);
        }
    }

    EXPECT_TRUE (status.take().empty());
}
