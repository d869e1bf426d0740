// Mordatrone extension blocks of every size a file may hold: each is kept
// whole, or the bank that holds it is refused with a sentence. Nothing is
// dropped without a word.

#include "ManagerTestSupport.h"

#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/manager/BankEditTexts.h"
#include "support/MordaBankBytes.h"

#include <gtest/gtest.h>

using namespace managertest;

namespace
{
using namespace mordabytes;

juce::MemoryBlock blockOf (const Bytes& bytes)
{
    return { bytes.data(), bytes.size() };
}

/** A block over the 64 KiB the readers once kept, and a bank whose blocks
    come to more than a bank file may hold. */
struct BlockCase
{
    const char* name;
    std::function<uint32_t (int slot)> blocks;
    bool kept;
};

const BlockCase blockCases[] {
    { "BlockOfAHundredKilobytes", [] (int slot) { return slot == 0 ? 102400u : 0u; }, true },
    { "BankOverTheAllowance",     [] (int) { return 9000u; },                          false },
};

struct BankKind
{
    Kind kind;
    const char* name;
};

const BankKind bankKinds[] { { Kind::mordaSingle, "Single" }, { Kind::mordaMulti, "Multi" } };

class ExtensionBlocks : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        status.take();
    }

    juce::File write (const juce::String& name, const Bytes& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    StatusRecorder status;
    const LineScope line { true };
};
}

// Opened in a pane and edited: a kept block survives the save byte for byte;
// a bank over the allowance opens read-only with a sentence and its file
// never changes.
TEST_F (ExtensionBlocks, PaneOpensAndSavesEveryBlockOrRefusesTheBankWithASentence)
{
    for (const auto& bank : bankKinds)
    {
        for (const auto& c : blockCases)
        {
            SCOPED_TRACE (juce::String (bank.name) + " " + c.name);
            const bool multi = isMulti (bank.kind);
            std::vector<size_t> recordAt;
            const auto bytes = bankFile (multi, c.blocks, 128, &recordAt);
            const auto file = write (juce::String (c.name) + extensionOf (bank.kind), bytes);

            const auto pane = open (bank.kind, file);
            ASSERT_GE (pane, 0);
            EXPECT_EQ (manager->isPaneReadOnly (pane), ! c.kept);

            if (c.kept)
            {
                EXPECT_EQ (status.take(), Texts());
                EXPECT_EQ (manager->getPaneReadOnlyText (pane), "");
            }
            else
            {
                const auto sentence = BankEditTexts::damaged ("The bank file " + file.getFileName()
                                                              + " is larger than any bank file of its kind (more than "
                                                              + (multi ? "3,444,253" : "1,705,501") + " bytes).");
                EXPECT_EQ (manager->getPaneReadOnlyText (pane), sentence);
                EXPECT_EQ (status.take(), said (sentence));
            }

            manager->renamePatch (pane, 5, "Renamed");
            manager->waitForEditJobs();
            flushMessages();
            const auto saved = bytesOf (file);
            ASSERT_EQ (saved.getSize(), bytes.size());

            // Only the renamed slot's name field may differ.
            for (size_t at = 0; at < bytes.size(); ++at)
            {
                if (saved[at] != (char) bytes[at])
                {
                    ASSERT_TRUE (c.kept && at >= recordAt[5] + 4 && at < recordAt[5] + 24) << "byte " << at;
                }
            }

            if (c.kept)
                EXPECT_NE (blockOf (bytes), saved) << "the rename was saved";
            else
                EXPECT_EQ (status.take().size(), 1u) << "the rename is refused with the sentence";

            manager->releasePane (pane);
        }
    }
}

// A copy or paste that would take a file bank over the allowance says the
// bank would be too large; the file and the pane stay as they were.
TEST_F (ExtensionBlocks, CopyOrPasteThatWouldMakeTheBankTooLargeSaysSoAndChangesNothing)
{
    for (const auto& bank : bankKinds)
    {
        SCOPED_TRACE (bank.name);
        const bool multi = isMulti (bank.kind);

        // 127 patches with blocks of 8180 bytes fit; one more with 60,000 does not.
        const auto source = write (juce::String ("source") + extensionOf (bank.kind),
                                   bankFile (multi, [] (int) { return 60000u; }, 1));
        const auto dest = write (juce::String ("dest127") + extensionOf (bank.kind),
                                 bankFile (multi, [] (int) { return 8180u; }, 127));
        const auto before = bytesOf (dest);
        const auto expected = juce::String ("Save failed. The bank dest127") + extensionOf (bank.kind)
                            + " would be too large for a bank file (more than " + (multi ? "3,444,253" : "1,705,501")
                            + " bytes); the file stays as it was.";

        const auto from = open (bank.kind, source);
        const auto to = open (bank.kind, dest);
        ASSERT_FALSE (manager->isPaneReadOnly (to));
        status.take();

        manager->copyToClipboard (from, slots ({ { 0, 0 } }));
        manager->pasteFromClipboard (to, 127, 1);
        manager->waitForEditJobs();
        flushMessages();
        EXPECT_EQ (status.take(), said (expected));
        EXPECT_EQ (bytesOf (dest), before);
        EXPECT_EQ (print (*manager->getPaneBank (to), 127), "");

        manager->copyPatches (to, 127, 1, slots ({ { 0, 0 } }), from);
        manager->waitForEditJobs();
        flushMessages();
        EXPECT_EQ (status.take(), said (expected));
        EXPECT_EQ (bytesOf (dest), before);
        EXPECT_EQ (print (*manager->getPaneBank (to), 127), "");

        manager->releasePane (from);
        manager->releasePane (to);
    }
}

// A backup is read as its bank files are: a kept block reaches the image
// whole, a bank over the allowance refuses the backup with a sentence.
TEST_F (ExtensionBlocks, BackupKeepsEveryBlockOrIsRefusedWithASentence)
{
    for (const auto& bank : bankKinds)
    {
        for (const auto& c : blockCases)
        {
            SCOPED_TRACE (juce::String (bank.name) + " " + c.name);
            const bool multi = isMulti (bank.kind);
            const auto bytes = bankFile (multi, c.blocks);
            const auto archive = backupWith (multi ? "M1" : "A", bytes);
            const auto file = folder.getChildFile (juce::String (c.name) + ".Mordatronebackup");
            ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

            auto image = std::make_unique<UnitBackupImage>();
            EXPECT_EQ (image->load (file.getFullPathName()), c.kept);

            if (! c.kept)
            {
                EXPECT_EQ (image->damageText, "The backup file " + file.getFileName() + " holds " + (multi ? "multi bank M1" : "bank A")
                                              + ", which is larger than any bank file of its kind (more than "
                                              + (multi ? "3,444,253" : "1,705,501") + " bytes).");
                continue;
            }

            EXPECT_EQ (image->damageText, "");
            auto& part = multi ? image->multis[0].upperPart : image->banks[0];
            PatchExtension block;
            ASSERT_EQ (part.getPatchExtension (0, &block), 102400u);
            const auto record = patchRecord (0, 102400);
            EXPECT_EQ (Bytes (block.extra.get(), block.extra.get() + block.extraLength), Bytes (record.begin() + 5132, record.end()));

            // Written again, the bank entry is the bank file byte for byte.
            const auto again = folder.getChildFile ("again.Mordatronebackup");
            ASSERT_TRUE (writeBackupArchive (*image, again.getFullPathName()));
            const auto written = entryOf (again, multi ? "M1" : "A");
            EXPECT_EQ (written, blockOf (bytes));
        }
    }
}
