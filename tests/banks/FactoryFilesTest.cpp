/*
 * Tests for the code that writes empty bank files, installs the factory banks and backups carried
 * in the program, and creates the startup files under the user's documents folder. The Factory
 * fixture removes the program's folder there before and after each test, resets the line with
 * selectLine(false), and gives each test a fresh temporary folder; a test that needs the other
 * line calls selectLine(true) itself. Content is checked through MD5 digests or whole-file bytes,
 * and snapshot() lets a test prove that a start rewrote nothing. The four tables hold 18, 4, 14
 * and 2 records, which are the 38 files a first start must install.
 */
#include "banks/files/FactoryFileStamps.h"
#include "banks/files/FactoryFiles.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{
juce::File documents()
{
    // Startup files are written under the real documents folder, not the temporary one, so the
    // fixture must clear that subfolder itself.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String md5Of (const juce::MemoryBlock& bytes)
{
    // Gives the lowercase hex form, the one the tables store; the tests show that digests are
    // compared exactly as written, so case matters.
    return juce::MD5 (bytes).toHexString();
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The result is not checked: a missing file simply yields an empty block, which then fails the
    // byte comparison.
    file.loadFileAsData (bytes);
    return bytes;
}

// Every regular file under a folder with its modification time, to see what a run rewrote.
std::map<juce::String, juce::int64> snapshot (const juce::File& folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same tree compare equal with
    // ==, and erasing one key drops exactly one file from the comparison.
    std::map<juce::String, juce::int64> times;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        times[file.getRelativePathFrom (folder)] = file.getLastModificationTime().toMilliseconds();
    return times;
}

class Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets the line first, since a test that failed midway may have left selectLine(true) in
        // effect.
        selectLine (false);
        // Both SetUp and TearDown clear this folder, so every test starts from a first start and
        // leaves nothing behind for the next.
        documents().getChildFile ("ORVEK").deleteRecursively();
        // createTempFile only yields an unused path; createDirectory turns that path into the
        // folder, and the assertion stops the test if this fails.
        folder = juce::File::createTempFile ("factory");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        selectLine (false);
        documents().getChildFile ("ORVEK").deleteRecursively();
        folder.deleteRecursively();
    }

    juce::File folder;
};

//==============================================================================
struct EmptyBankCase
{
    // File name with its ending; the ending alone picks the format that createEmptyBankFile
    // writes.
    const char* name;
    // True for zip formats, which are checked by their entry names; false for the fixed 29-byte
    // header form checked by offsets.
    bool zip;
    std::vector<std::string> entries;   // zip banks
    const char* tag;             // Mordatrone banks: 16-byte tag
};

// Runs the same test once for each EmptyBankCase listed in INSTANTIATE_TEST_SUITE_P below.
class EmptyBankFile : public Factory, public ::testing::WithParamInterface<EmptyBankCase> {};

TEST_P (EmptyBankFile, FormatFollowsTheEndingOnEitherLine)
{
    const auto& c = GetParam();

    // Each case is written under both lines, to show that the ending alone decides the format.
    for (auto morda : { false, true })
    {
        selectLine (morda);
        const auto file = folder.getChildFile (c.name);
        // A plain text file is put in place first, so the test also proves that an existing file
        // is replaced.
        ASSERT_TRUE (file.replaceWithText ("the user's old bank"));   // replaced by an empty bank
        ASSERT_TRUE (createEmptyBankFile (file.getFullPathName()));

        const auto bytes = contentOf (file);
        if (c.zip)
        {
            juce::ZipFile zip (file);
            std::vector<std::string> names;
            for (int i = 0; i < zip.getNumEntries(); ++i)
                names.push_back (zip.getEntry (i)->filename.toStdString());
            EXPECT_EQ (names, c.entries) << morda;
        }
        else
        {
            // The header alone is the whole file: a 16-byte tag, a flag byte at offset 20, a
            // 4-byte little-endian count at 21 and a 4-byte data base at 25, so 25 + 4 = 29. The
            // data base equals the file size because no patch data follows.
            ASSERT_EQ (bytes.getSize(), 29u);
            EXPECT_EQ (std::memcmp (bytes.getData(), c.tag, 16), 0);
            EXPECT_EQ (bytes[20], 0);                                             // no factory flag
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.begin() + 21), 0u);   // count
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes.begin() + 25), 29u);  // data base
        }

        // The program reads it back as an empty bank of its kind.
        selectLine (! c.zip);
        // The multi endings load into MultiTarqaDat, which reports complete entries; the single
        // endings load into TarqaDat, which reports patches and the factory flag.
        if (juce::String (c.name).endsWith ("multi"))
        {
            auto bank = std::make_unique<MultiTarqaDat>();
            bank->load (file.getFullPathName());
            EXPECT_EQ (bank->countComplete(), 0);
        }
        else
        {
            auto bank = std::make_unique<TarqaDat>();
            bank->load (file.getFullPathName());
            EXPECT_EQ (bank->countPatches(), 0);
            EXPECT_FALSE (bank->isFactory());
        }
    }

    // No hidden temporary file stays behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);
}

// The test names are built from the file names, with dots turned into underscores so gtest accepts
// them: "new.tarqa" becomes new_tarqa.
INSTANTIATE_TEST_SUITE_P (Endings, EmptyBankFile, ::testing::Values (
    EmptyBankCase { "new.tarqa", true, { "list.xml" }, nullptr },
    EmptyBankCase { "new.tarqamulti", true, {}, nullptr },
    EmptyBankCase { "new.Mordatrone", false, {}, "MORDASINGLEBANK\0" },
    EmptyBankCase { "new.Mordatronemulti", false, {}, "MORDAMULTIBANK\0\0" }),
    [] (const auto& info) { return juce::File::createLegalFileName (info.param.name).replace (".", "_").toStdString(); });

TEST_F (Factory, EmptyBankFileRefusesWithoutTouchingAnything)
{
    // An unknown ending (letter case counts) fails and leaves the user's file alone.
    for (auto name : { "bank.txt", "bank", "bank.TARQA", "bank.mordatrone" })
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("keep me"));
        EXPECT_FALSE (createEmptyBankFile (file.getFullPathName())) << name;
        EXPECT_EQ (file.loadFileAsString(), "keep me") << name;
    }

    // An empty path fails as well, like a name with no known ending.
    EXPECT_FALSE (createEmptyBankFile (""));

    // A folder in the bank's place stays as it is.
    const auto folderInTheWay = folder.getChildFile ("taken.tarqa");
    // A folder whose contents are a file stands where the bank would go; the refusal must leave
    // that file in place.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create());
    EXPECT_FALSE (createEmptyBankFile (folderInTheWay.getFullPathName()));
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());
}

//==============================================================================
TEST_F (Factory, InstallFactoryFileWritesOnlyWhatDiffers)
{
    // Thirteen bytes, the length of the literal without its terminating zero.
    const juce::MemoryBlock factory ("factory bytes", 13);
    const auto md5 = md5Of (factory);
    const auto file = folder.getChildFile ("Packs/deep/Bank.tarqa");

    // Nothing there: the folders are made and the file written.
    ASSERT_TRUE (installFactoryFile (file.getFullPathName(), md5, factory.getData(), (int) factory.getSize()));
    EXPECT_EQ (contentOf (file), factory);

    // The same content: left alone.
    const juce::Time old (2001, 1, 1, 0, 0);
    // An old time is set so a rewrite shows up as a changed modification time.
    ASSERT_TRUE (file.setLastModificationTime (old));
    EXPECT_TRUE (installFactoryFile (file.getFullPathName(), md5, factory.getData(), (int) factory.getSize()));
    EXPECT_EQ (file.getLastModificationTime(), old);

    // One byte changed: rewritten.
    auto changed = factory;
    // The file now differs from the digest passed in, so the file's own digest is what gets
    // compared.
    changed[0] = 'F';
    ASSERT_TRUE (file.replaceWithData (changed.getData(), changed.getSize()));
    EXPECT_TRUE (installFactoryFile (file.getFullPathName(), md5, factory.getData(), (int) factory.getSize()));
    EXPECT_EQ (contentOf (file), factory);

    // The digest is compared as written: another letter case never matches, so the file is rewritten.
    ASSERT_TRUE (file.setLastModificationTime (old));
    // The digest of the bytes is unchanged but given in capitals; the modification time changing
    // shows that it did not match.
    EXPECT_TRUE (installFactoryFile (file.getFullPathName(), md5.toUpperCase(), factory.getData(), (int) factory.getSize()));
    EXPECT_NE (file.getLastModificationTime(), old);

    // An empty folder gives way; one that holds something does not.
    const auto emptyFolder = folder.getChildFile ("Empty.tarqa");
    ASSERT_TRUE (emptyFolder.createDirectory());
    // An empty folder at the target path is replaced by the file, and the call succeeds.
    EXPECT_TRUE (installFactoryFile (emptyFolder.getFullPathName(), md5, factory.getData(), (int) factory.getSize()));
    EXPECT_EQ (contentOf (emptyFolder), factory);

    const auto fullFolder = folder.getChildFile ("Full.tarqa");
    ASSERT_TRUE (fullFolder.getChildFile ("mine").create());
    // A folder that holds a file is not removed: the call returns false and the user's file
    // survives.
    EXPECT_FALSE (installFactoryFile (fullFolder.getFullPathName(), md5, factory.getData(), (int) factory.getSize()));
    EXPECT_TRUE (fullFolder.getChildFile ("mine").existsAsFile());
}

TEST_F (Factory, FailedFileDoesNotStopTheOthers)
{
    const juce::MemoryBlock one ("one", 3), two ("two", 3);
    // The same two records are installed to two destinations, four files in all.
    const std::vector<FactoryFileRecord> records {
        { "First.tarqa", one.getData(), (int) one.getSize(), md5Of (one) },
        { "Second.tarqa", two.getData(), (int) two.getSize(), md5Of (two) },
    };

    const auto packs = juce::File (getFolderPath (g_tarqaFolders, FolderKeys::packs));
    // A non-empty folder blocks First.tarqa in the first destination only.
    ASSERT_TRUE (packs.getChildFile ("First.tarqa").getChildFile ("blocker").create());

    // Returns 1 here, with one of the four writes blocked; the other three files are still
    // written, including First.tarqa in the second destination.
    EXPECT_EQ (installFactoryFiles ({ { &records, &g_tarqaFolders, FolderKeys::packs },
                                      { &records, &g_mordaFolders, FolderKeys::backup } }), 1);
    EXPECT_EQ (contentOf (packs.getChildFile ("Second.tarqa")), two);
    EXPECT_EQ (contentOf (juce::File (getFolderPath (g_mordaFolders, FolderKeys::backup)).getChildFile ("First.tarqa")), one);
}

//==============================================================================
// The tables the program carries: their digests, counts and the files themselves.

TEST (FactoryTables, DigestsAreThoseOfTheEmbeddedBytes)
{
    // 18 + 4 + 14 + 2 = 38, the count checked after a first start.
    EXPECT_EQ (g_tarqaFactoryBanks.size(), 18u);
    EXPECT_EQ (g_tarqaFactoryBackups.size(), 4u);
    EXPECT_EQ (g_mordaFactoryBanks.size(), 14u);
    EXPECT_EQ (g_mordaFactoryBackups.size(), 2u);
    EXPECT_EQ (g_tarqaFactoryBanks[8].fileName, "Single INIT Bank.tarqa");
    EXPECT_EQ (g_mordaFactoryBackups[1].fileName, "MT Factory Restore.Mordatronebackup");

    juce::StringArray digests;
    size_t totalBytes = 0;
    for (const auto* table : { &g_tarqaFactoryBanks, &g_tarqaFactoryBackups, &g_mordaFactoryBanks, &g_mordaFactoryBackups })
        for (const auto& record : *table)
        {
            ASSERT_NE (record.data, nullptr) << record.fileName;
            EXPECT_GT (record.size, 0) << record.fileName;
            // Each digest must be recomputed from the bytes it comes with, so a table entry can
            // never drift from its data.
            EXPECT_EQ (record.md5, juce::MD5 (record.data, (size_t) record.size).toHexString()) << record.fileName;
            digests.addIfNotAlreadyThere (record.md5);
            totalBytes += (size_t) record.size;
        }

    // The INIT part banks are records of their own, and the build stays small.
    EXPECT_NE (g_tarqaFactoryBanks[8].md5, g_tarqaFactoryBanks[13].md5);
    EXPECT_NE (g_tarqaFactoryBanks[13].md5, g_tarqaFactoryBanks[14].md5);
    // The four tables together stay under 8 MiB of bytes.
    EXPECT_LT (totalBytes, 8u * 1024 * 1024);

    // isFactoryDigest takes the table's lowercase form only, and a backup's digest is not among
    // those it accepts.
    EXPECT_TRUE (isFactoryDigest (g_tarqaFactoryBanks[8].md5));
    EXPECT_FALSE (isFactoryDigest (g_tarqaFactoryBanks[8].md5.toUpperCase()));
    EXPECT_FALSE (isFactoryDigest (g_tarqaFactoryBackups[0].md5));
}

TEST_F (Factory, FactoryBanksLoadAsFactoryUntilSavedAgain)
{
    // Installs into the program's own folders, not the temporary one.
    installFactoryFiles();
    const auto packs = juce::File (getFolderPath (g_tarqaFolders, FolderKeys::packs));

    auto bank = std::make_unique<TarqaDat>();
    // load returns 0 on success here.
    ASSERT_EQ (bank->load (packs.getChildFile ("Single Factory Bank A 2.0.tarqa").getFullPathName()), 0);
    EXPECT_TRUE (bank->isFactory());
    EXPECT_GT (bank->countPatches(), 0);
    EXPECT_FALSE (bank->getPatchName (0).isEmpty());

    const auto copy = folder.getChildFile ("copy.tarqa").getFullPathName();
    // The copy saved from a factory bank keeps its patches but no longer loads as factory.
    ASSERT_TRUE (bank->saveToFile (copy));
    auto reloaded = std::make_unique<TarqaDat>();
    reloaded->load (copy);
    EXPECT_FALSE (reloaded->isFactory());
    EXPECT_EQ (reloaded->getPatchName (0), bank->getPatchName (0));

    auto init = std::make_unique<MultiTarqaDat>();
    init->load (packs.getChildFile ("Multi INIT Bank.tarqamulti").getFullPathName());
    EXPECT_TRUE (init->isFactory());
    EXPECT_TRUE (init->isFull());

    // The second half repeats the check with the other line's folders and banks.
    selectLine (true);
    const auto mordaPacks = juce::File (getFolderPath (g_mordaFolders, FolderKeys::packs));
    auto morda = std::make_unique<TarqaDat>();
    ASSERT_EQ (morda->load (mordaPacks.getChildFile ("Single Factory Bank A.Mordatrone").getFullPathName()), 0);
    EXPECT_TRUE (morda->isFactory());
    EXPECT_FALSE (morda->getPatchDesigner (0).isEmpty());

    auto mordaInit = std::make_unique<MultiTarqaDat>();
    ASSERT_EQ (mordaInit->load (mordaPacks.getChildFile ("Multi INIT Bank.Mordatronemulti").getFullPathName()), 0);
    EXPECT_TRUE (mordaInit->isFull());
}

TEST_F (Factory, BackupsAreArchivesOfWholeUnits)
{
    installFactoryFiles();

    // A backup of this form holds each unit bank under a prefix such as "H/" or "M1/" plus a
    // "timestamp" entry; a full multi bank counts 128 complete entries.
    juce::ZipFile tarqa (juce::File (getFolderPath (g_tarqaFolders, FolderKeys::backup))
                             .getChildFile ("Zentar Factory Restore.tarqaztrbackup"));
    auto bankH = std::make_unique<TarqaDat>();
    bankH->readZipEntries (tarqa, "H/");
    EXPECT_TRUE (bankH->isFull());
    auto multi = std::make_unique<MultiTarqaDat>();
    multi->readZipEntries (tarqa, "M1/");
    EXPECT_EQ (multi->countComplete(), 128);
    EXPECT_NE (tarqa.getEntry ("timestamp"), nullptr);

    selectLine (true);
    juce::ZipFile morda (juce::File (getFolderPath (g_mordaFolders, FolderKeys::backup))
                             .getChildFile ("MT All INIT Wipeout.Mordatronebackup"));
    // This backup form stores each bank as a whole entry named by its letter, read through
    // readMordaBank from the entry's stream.
    for (auto name : { "A", "H" })
    {
        auto* entry = morda.getEntry (name);
        ASSERT_NE (entry, nullptr) << name;
        std::unique_ptr<juce::InputStream> stream (morda.createStreamForEntry (*entry));
        auto bank = std::make_unique<TarqaDat>();
        ASSERT_EQ (bank->readMordaBank (*stream), 0);
        EXPECT_TRUE (bank->isFull());
    }
    EXPECT_NE (morda.getEntry ("M5"), nullptr);
}

//==============================================================================
TEST_F (Factory, FirstStartThenUnchangedThenRepaired)
{
    // Two demo banks per line go to the User folders; the factory files go to each line's Packs
    // and Backup folders.
    ASSERT_TRUE (createStartupFiles());

    const auto root = documents().getChildFile ("ORVEK");
    for (auto demo : { "Tarqatrone/Patch/User/demo.tarqa", "Tarqatrone/Patch/User/demo.tarqamulti",
                       "Mordatrone/Patch/User/demo.Mordatrone", "Mordatrone/Patch/User/demo.Mordatronemulti" })
        EXPECT_TRUE (root.getChildFile (demo).existsAsFile()) << demo;

    const std::pair<const std::vector<FactoryFileRecord>*, juce::String> tables[] {
        { &g_tarqaFactoryBanks, "Tarqatrone/Patch/Packs" }, { &g_tarqaFactoryBackups, "Tarqatrone/Backup" },
        { &g_mordaFactoryBanks, "Mordatrone/Patch/Packs" }, { &g_mordaFactoryBackups, "Mordatrone/Backup" },
    };
    int installed = 0;
    for (const auto& [records, where] : tables)
        for (const auto& record : *records)
        {
            const auto file = root.getChildFile (where).getChildFile (record.fileName);
            EXPECT_EQ (juce::MD5 (file).toHexString(), record.md5) << record.fileName;
            ++installed;
        }
    EXPECT_EQ (installed, 38);

    // Second start: nothing is written again.
    const juce::Time old (2001, 1, 1, 0, 0);
    // Every file is set to an old time first, so any rewrite by the second start changes the
    // snapshot.
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true))
        file.setLastModificationTime (old);
    const auto before = snapshot (root);
    ASSERT_TRUE (createStartupFiles());
    EXPECT_EQ (snapshot (root), before);

    // One factory file altered, one deleted: both come back, nothing else is touched.
    const auto packs = root.getChildFile ("Tarqatrone/Patch/Packs");
    const auto altered = packs.getChildFile ("Single INIT Bank.tarqa");
    const auto deleted = root.getChildFile ("Mordatrone/Backup/MT Factory Restore.Mordatronebackup");
    auto bytes = contentOf (altered);
    // One bit flipped in the middle keeps the size the same, so only a content check can catch it.
    bytes[bytes.getSize() / 2] ^= 0x01;
    ASSERT_TRUE (altered.replaceWithData (bytes.getData(), bytes.getSize()));
    // The old time is restored, so the change cannot be noticed from the modification time.
    altered.setLastModificationTime (old);
    ASSERT_TRUE (deleted.deleteFile());

    ASSERT_TRUE (createStartupFiles());
    EXPECT_EQ (juce::MD5 (altered).toHexString(), g_tarqaFactoryBanks[8].md5);
    EXPECT_EQ (juce::MD5 (deleted).toHexString(), g_mordaFactoryBackups[1].md5);

    auto after = snapshot (root);
    auto expected = before;
    // The two repaired files are dropped from both snapshots; everything left must be exactly as
    // before.
    for (const auto& repaired : { altered, deleted })
    {
        after.erase (repaired.getRelativePathFrom (root));
        expected.erase (repaired.getRelativePathFrom (root));
    }
    EXPECT_EQ (after, expected);
}

TEST_F (Factory, LaterStartsTrustOnlyFilesThatLookUntouched)
{
    // A start records how each confirmed file looks; a later start must still
    // see a file rewritten in place with its size and modification time kept.
    const auto packs = documents().getChildFile ("ORVEK/Tarqatrone/Patch/Packs");
    const auto rewritten = packs.getChildFile ("Single INIT Bank.tarqa");
    const auto shortened = documents().getChildFile ("ORVEK/Mordatrone/Backup/MT Factory Restore.Mordatronebackup");
    const juce::Time old (2001, 1, 1, 0, 0);

    ASSERT_TRUE (createStartupFiles());
    // The second start runs with these times in place, so what it records matches the state
    // changed below.
    ASSERT_TRUE (rewritten.setLastModificationTime (old));
    ASSERT_TRUE (shortened.setLastModificationTime (old));
    ASSERT_TRUE (createStartupFiles());
    EXPECT_TRUE (FactoryFileStamps::defaultFile().existsAsFile());

    auto bytes = contentOf (rewritten);
    bytes[bytes.getSize() / 3] ^= 0x10;
    {
        juce::FileOutputStream inPlace (rewritten);
        // A FileOutputStream opens an existing file at its end, so the position is reset to
        // overwrite from the start and keep the size.
        ASSERT_TRUE (inPlace.openedOk() && inPlace.setPosition (0));
        ASSERT_TRUE (inPlace.write (bytes.getData(), bytes.getSize()));
    }
    ASSERT_TRUE (rewritten.setLastModificationTime (old));
    ASSERT_EQ (rewritten.getSize(), (juce::int64) bytes.getSize());

    // One byte replaces the whole backup, so its size no longer matches what was recorded.
    ASSERT_TRUE (shortened.replaceWithData ("x", 1));
    ASSERT_TRUE (shortened.setLastModificationTime (old));

    ASSERT_TRUE (createStartupFiles());
    EXPECT_EQ (juce::MD5 (rewritten).toHexString(), g_tarqaFactoryBanks[8].md5);
    EXPECT_EQ (juce::MD5 (shortened).toHexString(), g_mordaFactoryBackups[1].md5);

    // A damaged stamp file only costs a hash: nothing is lost or rewritten.
    ASSERT_TRUE (FactoryFileStamps::defaultFile().replaceWithText ("garbage\n/\t\n" + rewritten.getFullPathName() + "\tx y\n"));
    ASSERT_TRUE (rewritten.setLastModificationTime (old));
    ASSERT_TRUE (createStartupFiles());
    EXPECT_EQ (rewritten.getLastModificationTime(), old);
    EXPECT_EQ (juce::MD5 (rewritten).toHexString(), g_tarqaFactoryBanks[8].md5);
}

TEST_F (Factory, DemoBanksOnlyWhereNoBankOfTheirKindIs)
{
    const auto user = documents().getChildFile ("ORVEK/Tarqatrone/Patch/User");
    // A single bank with an uppercase ending inside a subfolder still counts as one of its kind,
    // so no demo.tarqa is written.
    const auto own = user.getChildFile ("Mine/Live Set.TARQA");
    ASSERT_TRUE (own.getParentDirectory().createDirectory() && own.replaceWithText ("x"));

    selectLine (true);   // the line does not matter: "demo.tarqamulti" is a zip all the same
    ASSERT_TRUE (createStartupFiles());
    EXPECT_FALSE (user.getChildFile ("demo.tarqa").exists());
    EXPECT_TRUE (user.getChildFile ("demo.tarqamulti").existsAsFile());
    const auto demo = contentOf (user.getChildFile ("demo.tarqamulti"));   // an empty zip: its end record alone
    // 22 bytes is the size of a zip end-of-central-directory record, which begins with
    // "PK\x05\x06"; with nothing before it, the archive holds no entries.
    ASSERT_EQ (demo.getSize(), 22u);
    EXPECT_EQ (std::memcmp (demo.getData(), "PK\x05\x06", 4), 0);
    EXPECT_EQ (juce::ZipFile (user.getChildFile ("demo.tarqamulti")).getNumEntries(), 0);

    // The user removes every single bank: the demo comes back at the next start.
    ASSERT_TRUE (own.deleteFile());
    ASSERT_TRUE (createStartupFiles());
    EXPECT_TRUE (user.getChildFile ("demo.tarqa").existsAsFile());
}

TEST_F (Factory, StartupReportsATarqatroneDemoThatCannotBeWritten)
{
    // Folders holding something where the demo banks belong.
    const auto tarqaUser = documents().getChildFile ("ORVEK/Tarqatrone/Patch/User");
    const auto mordaUser = documents().getChildFile ("ORVEK/Mordatrone/Patch/User");
    // A folder holding a file sits at each path where a demo bank belongs.
    ASSERT_TRUE (tarqaUser.getChildFile ("demo.tarqamulti/keep").create());
    ASSERT_TRUE (mordaUser.getChildFile ("demo.Mordatrone/keep").create());
    // Only the blocked multi demo of the first line makes the start report failure; the folder and
    // its file stay as they are.
    EXPECT_FALSE (createStartupFiles());
    EXPECT_TRUE (tarqaUser.getChildFile ("demo.tarqamulti/keep").existsAsFile());

    // The Mordatrone demo banks fail silently: their other demo and the factory files are still written.
    ASSERT_TRUE (tarqaUser.getChildFile ("demo.tarqamulti").deleteRecursively());
    // With only the other line's demo blocked, the start succeeds and still writes that line's
    // other demo and its backups.
    EXPECT_TRUE (createStartupFiles());
    EXPECT_TRUE (mordaUser.getChildFile ("demo.Mordatronemulti").existsAsFile());
    EXPECT_TRUE (documents().getChildFile ("ORVEK/Mordatrone/Backup/MT Factory Restore.Mordatronebackup").existsAsFile());
}
} // namespace
