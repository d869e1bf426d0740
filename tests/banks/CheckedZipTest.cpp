// Zip bombs and lying directories, opened through the program's own paths:
// what is inflated is counted (CheckedZip::bytesInflated), never timed.
#include "BankFileTestSupport.h"

#include "banks/files/BankFileSupport.h"
#include "banks/files/CheckedZip.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/ZipIntegrity.h"

#include <functional>

using namespace banktest;

namespace
{
    using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

    constexpr size_t hugeBytes = 8 * 1024 * 1024;   // far beyond every reader's limit

    /** A zip of the entries, each deflated (compression 9) or stored. */
    juce::MemoryBlock zipOf (const Entries& entries, int compression = 9)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, bytes] : entries)
            builder.addEntry (new juce::MemoryInputStream (bytes, true), compression, name, juce::Time (0));

        return archiveOf (builder);
    }

    juce::MemoryBlock zeros (size_t length)  { return juce::MemoryBlock (length, true); }

    /** The directory of the archive says the entry named name inflates to size bytes. */
    juce::MemoryBlock withClaimedSize (juce::MemoryBlock archive, const juce::String& name, uint32_t size)
    {
        auto* bytes = static_cast<uint8_t*> (archive.getData());

        for (size_t i = 0; i + 46 <= archive.getSize(); ++i)
        {
            const auto nameBytes = (size_t) (bytes[i + 28] | (bytes[i + 29] << 8));

            if (readUInt32LE (bytes + i) == 0x02014b50 && i + 46 + nameBytes <= archive.getSize()
                 && juce::String::fromUTF8 ((const char*) bytes + i + 46, (int) nameBytes) == name)
            {
                for (size_t b = 0; b < 4; ++b)
                    bytes[i + 24 + b] = (uint8_t) (size >> (8 * b));

                return archive;
            }
        }

        ADD_FAILURE() << "no directory entry " << name;
        return archive;
    }

    /** Bytes inflated while work runs. */
    juce::int64 inflatedBy (const std::function<void()>& work)
    {
        const auto before = CheckedZip::bytesInflated.load();
        work();
        return CheckedZip::bytesInflated.load() - before;
    }

    juce::int64 sizeOfEntries (const Entries& entries, const std::function<bool (const juce::String&)>& taken)
    {
        juce::int64 total = 0;

        for (const auto& [name, bytes] : entries)
            if (taken (name))
                total += (juce::int64) bytes.getSize();

        return total;
    }

    /** A full backup of the line: every bank and multi bank, favourites, tables, phrase. */
    juce::MemoryBlock fullBackup (bool morda, const TempFolder& temp)
    {
        LineScope line (morda);
        auto image = std::make_unique<UnitBackupImage>();

        for (int b = 0; b < UnitBackupImage::numBanks; ++b)
            for (int s = 0; s < 128; ++s)
            {
                const auto patch = morda ? mordaPatch (b * 128 + s) : tarqaPatch (b * 128 + s, "Full");
                morda ? image->banks[b].setMordaPatchData (s, patch.data(), (int) patch.size())
                      : image->banks[b].setTarqaPatchData (s, patch.data(), (int) patch.size());
            }

        image->favourites.ids = { 1, 2, 3 };
        image->microTunings[0].length = 1024;

        if (morda)
            image->arpPhrase.assign (300, 7);

        const auto file = temp / "full.backup";
        EXPECT_TRUE (writeBackupArchive (*image, file.getFullPathName()));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

//==============================================================================
// Entries no reader takes are never inflated; of several for one slot only
// the last is; an entry whose directory size is over its reader's limit is
// skipped without inflating a byte.
TEST (CheckedZip, OnlyWhatTheReadersTakeIsInflated)
{
    LineScope line (false);
    TempFolder temp;
    auto bank = std::make_unique<TarqaDat>();

    Entries entries;

    for (int s = 0; s < 4; ++s)
    {
        const auto patch = tarqaPatch (s, "Base");
        entries.emplace_back (juce::String::formatted ("%02xBase.patch", s), juce::MemoryBlock (patch.data(), patch.size()));
    }

    entries.emplace_back ("00Huge.patch", zeros (hugeBytes));     // over the limit: slot 0 keeps the first entry
    entries.emplace_back ("readme.txt", zeros (hugeBytes));       // foreign
    entries.emplace_back ("list.xml", zeros (hugeBytes));         // no reader uses it

    for (int copy = 0; copy < 300; ++copy)
        entries.emplace_back ("01Again.patch", zeros (2786));     // the last one replaces slot 1

    const auto file = temp / "bomb.tarqa";
    const auto bomb = zipOf (entries);
    ASSERT_TRUE (file.replaceWithData (bomb.getData(), bomb.getSize()));

    const auto inflated = inflatedBy ([&] { EXPECT_EQ (bank->load (file.getFullPathName()), 0); });
    EXPECT_EQ (inflated, 3 * 2786 + 2786);
    EXPECT_EQ (slotBytes (bank->tarqaSlots[0]), tarqaPatch (0, "Base"));
    EXPECT_EQ (slotBytes (bank->tarqaSlots[1]), Bytes (2786, 0));
    EXPECT_FALSE (bank->isDamaged());

    // The same in a Mordatrone backup: a bank entry larger than any bank file
    // refuses the backup (a restore would leave that bank as it was, without
    // a word), and is not inflated.
    LineScope morda (true);
    auto backup = zipEntries (fullBackup (true, temp));

    for (auto& [name, bytes] : backup)
        if (name == "B")
            bytes = zeros (hugeBytes);

    backup.emplace_back ("C", zeros (hugeBytes));   // a later copy: the first one is read
    backup.emplace_back ("readme.txt", zeros (hugeBytes));

    const auto backupFile = temp / "bomb.Mordatronebackup";
    const auto archive = zipOf (backup);
    ASSERT_TRUE (backupFile.replaceWithData (archive.getData(), archive.getSize()));
    backup.pop_back();
    backup.pop_back();

    auto image = std::make_unique<UnitBackupImage>();
    const auto taken = sizeOfEntries (backup, [] (const juce::String& name) { return name == "A" || name == "tarqatrone.tarqafav"; });
    EXPECT_EQ (inflatedBy ([&] { EXPECT_FALSE (image->load (backupFile.getFullPathName())); }), taken);
    EXPECT_EQ (image->damageText, "The backup file bomb.Mordatronebackup holds bank B, which is larger than any bank file"
                                  " of its kind (more than 1,705,501 bytes).");
    EXPECT_EQ (image->banks[0].countPatches(), 0);
}

// An entry whose data inflates past what its directory says is damaged after
// one byte more than that, and refuses the whole file.
TEST (CheckedZip, AnEntryThatInflatesPastItsDirectoryIsDamagedAtOnce)
{
    TempFolder temp;

    {
        LineScope line (false);
        const auto file = temp / "past.tarqa";
        const auto archive = withClaimedSize (zipOf ({ { "00Zeros.patch", zeros (hugeBytes) } }), "00Zeros.patch", 2786);
        ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

        auto bank = std::make_unique<TarqaDat>();
        EXPECT_EQ (inflatedBy ([&] { EXPECT_EQ (bank->load (file.getFullPathName()), -1); }), 2787);
        EXPECT_EQ (bank->getDamageText(), ZipIntegrity::damagedFileText (file.getFullPathName(), "00Zeros.patch"));
        EXPECT_EQ (bank->countPatches(), 0);
    }

    {
        LineScope line (true);
        auto backup = zipEntries (fullBackup (true, temp));
        juce::int64 before = 0;

        for (auto& [name, bytes] : backup)
        {
            if (name == "A")
                bytes = zeros (hugeBytes);
            else if (name == BackupFormat::favouritesEntry)
                before = (juce::int64) bytes.getSize();   // read before the banks
        }

        const auto file = temp / "past.Mordatronebackup";
        const auto archive = withClaimedSize (zipOf (backup), "A", (uint32_t) MordaBankFormat::maxSingleBankBytes);
        ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

        auto image = std::make_unique<UnitBackupImage>();
        EXPECT_EQ (inflatedBy ([&] { EXPECT_FALSE (image->load (file.getFullPathName())); }),
                   before + MordaBankFormat::maxSingleBankBytes + 1);
        EXPECT_EQ (image->damageText, ZipIntegrity::damagedFileText (file.getFullPathName(), "A"));
        EXPECT_TRUE (image->favourites.ids.empty());
    }
}

// The total of what an archive gives its readers is bounded: the entry that
// would take it beyond is damaged, and nothing more is inflated after it.
TEST (CheckedZip, AnArchiveGivesNoMoreThanItsTotal)
{
    const auto archive = zipOf ({ { "a", zeros (600) }, { "b", zeros (600) }, { "c", zeros (10) } });
    CheckedZip checked (archive.getData(), archive.getSize(), 1000);
    ASSERT_NE (checked.getZip(), nullptr);
    juce::MemoryBlock out;

    EXPECT_EQ (checked.take (0, 10000, out), CheckedZip::Taken::whole);
    EXPECT_EQ (out.getSize(), 600u);
    EXPECT_EQ (checked.take (2, 5, out), CheckedZip::Taken::tooLong);
    EXPECT_FALSE (checked.isDamaged());

    const auto inflated = inflatedBy ([&]
    {
        EXPECT_EQ (checked.take (1, 10000, out), CheckedZip::Taken::damaged);
        EXPECT_EQ (checked.take (2, 10000, out), CheckedZip::Taken::damaged);
    });

    EXPECT_EQ (inflated, 0);
    EXPECT_TRUE (out.isEmpty());
    EXPECT_EQ (checked.damageText ("x.tarqa"), "The file x.tarqa is damaged (its entries hold more than a file of its kind can).");
}

// Every kind's total is what its readers can take, and the largest files the
// program writes fit in it: whatever is written is read back.
TEST (CheckedZip, TheLargestFilesWrittenAreRead)
{
    using namespace MordaBankFormat;
    EXPECT_EQ (BankFileLimits::tarqaSingleBankBytes, 128 * 2786);
    EXPECT_EQ (BankFileLimits::tarqaMultiBankBytes, 128 * (2 * 2786 + 128));
    EXPECT_EQ (maxSingleBankBytes, 29 + 128 * (12 + 5120 + extensionAllowanceBytes));
    EXPECT_EQ (maxMultiBankBytes, 29 + 128 * (28 + 256 + 2 * (5120 + extensionAllowanceBytes)));
    EXPECT_EQ (BackupFormat::maxMordaBackupBytes, 8 * maxSingleBankBytes + 5 * maxMultiBankBytes
                                                  + BackupFormat::maxFavouritesBytes + 32 * 1024 + BackupFormat::maxArpPhraseBytes);

    LineScope line (true);
    TempFolder temp;
    auto image = std::make_unique<UnitBackupImage>();
    const auto blockExtra = (uint32_t) (extensionAllowanceBytes - 12);

    // Every patch of every bank with a block as large as a bank allows on average.
    const auto fill = [&] (TarqaDat& bank, int seed)
    {
        for (int s = 0; s < 128; ++s)
        {
            const auto patch = mordaPatch (seed + s);
            bank.setMordaPatchData (s, patch.data(), (int) patch.size());
            const auto extension = makeExtension (seed + s, blockExtra);
            bank.setPatchExtension (s, &extension);
        }
    };

    for (int b = 0; b < UnitBackupImage::numBanks; ++b)
        fill (image->banks[b], b * 1000);

    for (int m = 0; m < UnitBackupImage::numMultis; ++m)
    {
        fill (image->multis[m].upperPart, 10000 + m * 1000);
        fill (image->multis[m].lowerPart, 20000 + m * 1000);
        const auto record = mordaPatch (m, 256);

        for (int s = 0; s < 128; ++s)
            image->multis[m].setMordaMultiData (s, record.data(), (int) record.size());
    }

    for (int id = 0; id < FavFile::maxIds; ++id)
        image->favourites.ids.push_back ((uint16_t) id);

    for (auto& table : image->microTunings)
        table.length = MicroTuningRecord::capacityBytes;

    image->arpPhrase.assign ((size_t) BackupFormat::maxArpPhraseBytes, 9);

    const auto path = (temp / "largest.Mordatronebackup").getFullPathName();
    ASSERT_TRUE (writeBackupArchive (*image, path));
    auto readBack = std::make_unique<UnitBackupImage>();
    ASSERT_TRUE (readBack->load (path)) << readBack->damageText;
    expectSameSlots (image->banks[7], readBack->banks[7]);
    expectSameMultis (image->multis[4], readBack->multis[4]);

    // A bank one byte beyond what the readers take is not written at all, and
    // the backup says why.
    auto larger = makeExtension (1, blockExtra + 1);
    image->banks[3].setPatchExtension (0, &larger);
    EXPECT_FALSE (writeBackupArchive (*image, path));
    EXPECT_EQ (image->writeProblem, "The backup file could not be written: bank D of the unit is larger than any bank file"
                                    " (more than 1,705,501 bytes), so no backup could hold it whole.");
    juce::MemoryOutputStream out;
    EXPECT_EQ (image->banks[3].writeMordaBank (out), mordaBankTooLarge);
    EXPECT_EQ (out.getDataSize(), 0u);
}
