/*
 * Checks that loading a Mordatrone bank whose index is hostile costs bounded work. Each test
 * samples the shared counters `MordaBankImage::recordsTaken` or `extensionBytesRead` before and
 * after a load, then compares the growth with the slot count or the file's size. The hostile files
 * come from the `hostile` helpers. They are read three ways: as a single bank, as a multi bank,
 * and zipped into a backup loaded by `UnitBackupImage`. Files whose slots share extension blocks
 * are expected to be refused with -1 and to keep nothing. A bank whose patches each carry their
 * own block is expected to load whole.
 */
#include "BankFileTestSupport.h"

#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "tests/support/HostileFiles.h"

using namespace banktest;

namespace
{
    using hostile::appendInt32LE;

    /** Many index entries over one plain 5120-byte record (no extension block). */
    Bytes amplifiedFile (bool multi, int entries)
    {
        // The single or multi form is chosen by `multi`, and `entries` is the number of index
        // entries passed on to the helper.
        return hostile::amplifiedMordaBank (multi, entries, 0);
    }

    // Measures the records a load copies as the growth of the process-wide `recordsTaken` counter,
    // so nothing else may load banks between the two reads. It also expects the load itself to
    // return 0.
    template <class Bank>
    juce::int64 recordsReadLoading (Bank& bank, const Bytes& file)
    {
        const auto before = MordaBankImage::recordsTaken.load();
        // With `keepInternalCopy` false the stream reads `file`'s bytes in place, which is fine
        // because `file` outlives the stream.
        juce::MemoryInputStream in (file.data(), file.size(), false);
        EXPECT_EQ (bank.readMordaBank (in), 0);
        return MordaBankImage::recordsTaken.load() - before;
    }
}

// 20,000 index entries point at one record, yet the load must copy each of the 128 slots once. For
// the multi form it must copy three records per slot.
TEST (IndexAmplification, EachSlotIsReadOnceWhateverTheIndexHolds)
{
    // Every entry read would copy the record 20,000 times.
    LineScope line (true);
    auto single = std::make_unique<TarqaDat>();
    const auto singleFile = amplifiedFile (false, 20000);
    // 128 copies, one per slot, however many of the 20,000 entries name that slot.
    EXPECT_EQ (recordsReadLoading (*single, singleFile), 128);
    EXPECT_TRUE (single->isFull());
    EXPECT_EQ (single->mordaSlots[127].length, 5120);

    auto multi = std::make_unique<MultiTarqaDat>();
    // 3 * 128 = 384: the multi form counts three records for each of its 128 slots.
    EXPECT_EQ (recordsReadLoading (*multi, amplifiedFile (true, 20000)), 3 * 128);
    EXPECT_EQ (multi->countComplete(), 128);
}

// Builds a file by hand to show that, of several entries for slot 9, only the last one that fits
// the file is copied.
TEST (IndexAmplification, LastValidEntryOfASlotWinsOverLaterBrokenOnes)
{
    const auto first = mordaPatch (1, 300), second = mordaPatch (2, 300);
    Bytes file (16, 0);
    std::memcpy (file.data(), "MORDASINGLEBANK", 15);
    appendInt32LE (file, 0);
    file.push_back (0);
    // 4 matches the four index entries appended below.
    appendInt32LE (file, 4);
    // 16 + 4 + 1 + 4 + 4 = 29 header bytes, plus four 12-byte entries of three int32s, gives 77,
    // where the first patch begins.
    appendInt32LE (file, 29 + 4 * 12);

    // Entry offsets are counted from the first patch, so offsets 0 and 300 reach `first` and
    // `second`, while 600 runs past the 600 patch bytes.
    for (auto entry : { std::vector<int32_t> { 9, 0, 300 }, std::vector<int32_t> { 9, 300, 300 },
                        std::vector<int32_t> { 9, 600, 300 },          // past the end of the file: skipped
                        std::vector<int32_t> { 200, 0, 300 } })        // no such slot
        for (auto field : entry)
            appendInt32LE (file, field);

    file.insert (file.end(), first.begin(), first.end());
    file.insert (file.end(), second.begin(), second.end());

    auto bank = std::make_unique<TarqaDat>();
    // Only one record is copied: the entries for slot 9 are resolved to the last valid one before
    // any bytes are taken.
    EXPECT_EQ (recordsReadLoading (*bank, file), 1);
    EXPECT_EQ (Bytes (bank->mordaSlots[9].data, bank->mordaSlots[9].data + bank->mordaSlots[9].length), second);
}

// Runs the amplified files through a zipped backup, where small deflated entries expand to
// 20,000-entry indexes.
TEST (IndexAmplification, BackupHoldingAmplifiedBanksDeflatedReadsEachSlotOnce)
{
    LineScope line (true);
    TempFolder temp;
    juce::ZipFile::Builder builder;
    const auto single = amplifiedFile (false, 20000), multi = amplifiedFile (true, 20000);
    // With `keepInternalCopy` true the stream owns a copy of the bytes, since the builder takes
    // the stream and reads it later. Level 9 is the deflate level.
    builder.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9, "A", juce::Time (0));
    builder.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9, "M1", juce::Time (0));
    const auto archive = archiveOf (builder);
    // The archive must be under a tenth of one inflated file, which is what makes the backup cheap
    // to send but costly if read per entry.
    EXPECT_LT (archive.getSize(), single.size() / 10);   // the entries deflate to little

    const auto file = temp / "amplified.Mordatronebackup";
    file.replaceWithData (archive.getData(), archive.getSize());

    auto image = std::make_unique<UnitBackupImage>();
    const auto before = MordaBankImage::recordsTaken.load();
    ASSERT_TRUE (image->load (file.getFullPathName()));
    // 128 records from bank "A" plus 3 * 128 from multi "M1" makes 512.
    EXPECT_EQ (MordaBankImage::recordsTaken.load() - before, 128 + 3 * 128);
    EXPECT_TRUE (image->banks[0].isFull());
    EXPECT_EQ (image->multis[0].countComplete(), 128);
}

//==============================================================================
namespace
{
    // Like `recordsReadLoading`, but it returns the load's result instead of expecting 0, and it
    // reports the growth of `extensionBytesRead` through `extensionBytes`.
    template <class Bank>
    int readCountingExtensions (Bank& bank, const Bytes& file, juce::int64& extensionBytes)
    {
        const auto before = MordaBankImage::extensionBytesRead.load();
        juce::MemoryInputStream in (file.data(), file.size(), false);
        const auto result = bank.readMordaBank (in);
        extensionBytes = MordaBankImage::extensionBytesRead.load() - before;
        return result;
    }

    /** A bank file of 128 patches, each with its own extension block. */
    Bytes bankWithDistinctExtensions (uint32_t extraBytes)
    {
        // Builds the file with the model's own writer, giving each slot a block built from its own
        // slot number so that no two slots share one.
        auto bank = std::make_unique<TarqaDat>();

        for (int slot = 0; slot < 128; ++slot)
        {
            const auto patch = mordaPatch (slot);
            bank->setMordaPatchData (slot, patch.data(), (int) patch.size());
            const auto extension = makeExtension (slot, extraBytes);
            bank->setPatchExtension (slot, &extension);
        }

        juce::MemoryOutputStream out;
        EXPECT_EQ (bank->writeMordaBank (out), 0);
        // Copies the written stream into `Bytes` so it can be read back like the hostile files.
        return Bytes (static_cast<const uint8_t*> (out.getData()), static_cast<const uint8_t*> (out.getData()) + out.getDataSize());
    }
}

// Shared-block files, single, multi and overlapping, must each be refused with -1. The extension
// bytes read while refusing must not exceed the file's size, and the bank must be left empty.
TEST (ExtensionAmplification, OneBlockForEverySlotIsRefusedBeforeAnythingIsCopied)
{
    // Copied per slot, a 1,000,000-byte block would cost 128 MB for a 1 MB
    // file (256 MB as a multi). What a bank keeps of extensions is bounded by
    // the file's own bytes, so the file is refused and nothing is copied.
    LineScope line (true);
    juce::int64 extensionBytes = -1;

    const auto singleFile = hostile::sharedExtensionMordaBank (false);
    auto single = std::make_unique<TarqaDat>();
    EXPECT_EQ (readCountingExtensions (*single, singleFile, extensionBytes), -1);
    EXPECT_LE (extensionBytes, (juce::int64) singleFile.size());
    EXPECT_EQ (single->countPatches(), 0);

    const auto multiFile = hostile::sharedExtensionMordaBank (true);
    auto multi = std::make_unique<MultiTarqaDat>();
    EXPECT_EQ (readCountingExtensions (*multi, multiFile, extensionBytes), -1);
    EXPECT_LE (extensionBytes, (juce::int64) multiFile.size());
    EXPECT_EQ (multi->countComplete(), 0);

    // Records that overlap by all but four bytes share their blocks the same way.
    const auto overlapping = hostile::overlappingExtensionMordaBank();
    auto shifted = std::make_unique<TarqaDat>();
    EXPECT_EQ (readCountingExtensions (*shifted, overlapping, extensionBytes), -1);
    EXPECT_LE (extensionBytes, (juce::int64) overlapping.size());

    // Loaded from a file, the bank is refused like any other unreadable bank.
    TempFolder temp;
    const auto file = temp / "shared.Mordatrone";
    ASSERT_TRUE (file.replaceWithData (singleFile.data(), singleFile.size()));
    // Loading through `load` with a path must refuse the same file with -1.
    EXPECT_EQ (std::make_unique<TarqaDat>()->load (file.getFullPathName()), -1);
}

// Sets the opposite limit: blocks up to the per-patch allowance, all distinct, must all be kept.
TEST (ExtensionAmplification, BanksWithTheirOwnBlocksKeepThemAll)
{
    LineScope line (true);
    // Every patch with a block as large as a bank allows on average.
    const uint32_t extraBytes = (uint32_t) MordaBankFormat::extensionAllowanceBytes - 12;
    const auto file = bankWithDistinctExtensions (extraBytes);
    // 128 full-allowance blocks make the largest single bank the format allows.
    EXPECT_EQ ((juce::int64) file.size(), MordaBankFormat::maxSingleBankBytes);
    auto bank = std::make_unique<TarqaDat>();
    juce::int64 extensionBytes = 0;
    ASSERT_EQ (readCountingExtensions (*bank, file, extensionBytes), 0);
    // Every block's extra bytes are counted once: 128 * `extraBytes`, still no more than the file
    // holds.
    EXPECT_EQ (extensionBytes, 128 * (juce::int64) extraBytes);
    EXPECT_LE (extensionBytes, (juce::int64) file.size());
    EXPECT_TRUE (bank->isFull());

    for (int slot : { 0, 77, 127 })
    {
        const auto expected = makeExtension (slot, extraBytes);
        ASSERT_TRUE (bank->extensions[slot].isPresent());
        // The block length counts the 12-byte header on top of the extra bytes.
        EXPECT_EQ (bank->extensions[slot].blockLength, extraBytes + 12);
        EXPECT_EQ (std::memcmp (bank->extensions[slot].extra.get(), expected.extra.get(), extraBytes), 0);
    }
}

// Eight shared-block banks and five shared-block multis are zipped together. Loading the backup
// must read no more extension bytes than the entries hold uncompressed, and the banks must end up
// empty.
TEST (ExtensionAmplification, BackupOfSharedBlockBanksCostsNoMoreThanItHolds)
{
    // Eight banks and five multis of one shared 1,000,000-byte block, deflated:
    // a backup of about a hundred kilobytes that would take gigabytes read per slot.
    LineScope line (true);
    TempFolder temp;
    juce::ZipFile::Builder builder;
    const auto single = hostile::sharedExtensionMordaBank (false), multi = hostile::sharedExtensionMordaBank (true);
    juce::int64 inflatedBytes = 0;

    for (int bank = 0; bank < 8; ++bank)
    {
        builder.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9,
                          juce::String::charToString ((juce::juce_wchar) ('A' + bank)), juce::Time (0));
        // Sums the uncompressed sizes, the bound that the extension bytes read are held to below.
        inflatedBytes += (juce::int64) single.size();
    }

    for (int m = 1; m <= 5; ++m)
    {
        builder.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9, "M" + juce::String (m), juce::Time (0));
        inflatedBytes += (juce::int64) multi.size();
    }

    const auto archive = archiveOf (builder);
    EXPECT_LT (archive.getSize(), 1024u * 1024u);
    const auto file = temp / "shared.Mordatronebackup";
    ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

    auto image = std::make_unique<UnitBackupImage>();
    const auto before = MordaBankImage::extensionBytesRead.load();
    // The result of `load` is not asserted; the test judges only the bytes read and the emptied
    // banks.
    image->load (file.getFullPathName());
    EXPECT_LE (MordaBankImage::extensionBytesRead.load() - before, inflatedBytes);
    EXPECT_EQ (image->banks[0].countPatches(), 0);
    EXPECT_EQ (image->multis[4].countComplete(), 0);
}
