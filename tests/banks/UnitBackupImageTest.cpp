/*
 * Tests UnitBackupImage, the whole-unit backup held in memory, against its zip archive form, once
 * per line through the BackupFiles fixture. writeBackupArchive and addArchiveEntries turn an image
 * into entries in a fixed order (banks, multi banks, favourites, 32 micro-tuning tables, the
 * phrase on the Morda line, a timestamp), and load reads them back, setting filePath and, on
 * refusal, leaving an empty image and a damageText sentence. Helpers fill an image with seeded
 * random content, compare images field by field and rebuild archives from edited entry lists, so a
 * table of broken backups can damage one good backup a different way per case.
 */
#include "BankFileTestSupport.h"

#include "banks/model/ConstantTables.h"
#include "banks/files/UnitBackupImage.h"

#include <cstdlib>
#include <ctime>
#include <functional>

using namespace banktest;

namespace
{
    using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

    // Copies the bytes into a new block.
    juce::MemoryBlock blockOf (const Bytes& bytes)  { return juce::MemoryBlock (bytes.data(), bytes.size()); }

    // Seeded juce::Random makes the bytes a function of seed and length, so a test can rebuild
    // expected content, as LaterTableCopyWins does with randomBytes (7, 7).
    Bytes randomBytes (int seed, size_t length)
    {
        juce::Random random (seed);
        Bytes bytes (length);

        for (auto& b : bytes)
            b = (uint8_t) random.nextInt (256);

        return bytes;
    }

    /** Fills the first `count` slots of the current line; every 16th Mordatrone patch carries an extension. */
    void fillBank (TarqaDat& bank, int seed, int count)
    {
        // Patch seeds are seed * 1000 + slot, giving each slot of each bank its own seed; on the
        // Morda line slots 3, 19, 35 and so on get an extension with id 100 + slot, eight per full
        // bank.
        for (int s = 0; s < count; ++s)
        {
            if (g_isMordaLine)
            {
                const auto patch = mordaPatch (seed * 1000 + s);
                bank.setMordaPatchData (s, patch.data(), (int) patch.size());

                if (s % 16 == 3)
                {
                    const auto extension = makeExtension (seed * 1000 + s, 100 + (uint32_t) s);
                    bank.setPatchExtension (s, &extension);
                }
            }
            else
            {
                const auto patch = tarqaPatch (seed * 1000 + s, ("P" + std::to_string (s)).c_str());
                bank.setTarqaPatchData (s, patch.data(), (int) patch.size());
            }
        }
    }

    void fillMulti (MultiTarqaDat& multi, int seed, int count)
    {
        // The lower part uses seed + 500 so its content differs from the upper part; multi records
        // are 256 random bytes on the Morda line and 128-byte records from tarqaPatch otherwise.
        fillBank (multi.upperPart, seed, count);
        fillBank (multi.lowerPart, seed + 500, count);

        for (int s = 0; s < count; ++s)
        {
            if (g_isMordaLine)
                multi.setMordaMultiData (s, randomBytes (seed * 1000 + s, 256).data(), 256);
            else
                multi.setTarqaMultiData (s, tarqaPatch (seed * 1000 + s, "Multi", 128).data(), 128);
        }
    }

    void setTable (UnitBackupImage& image, int table, size_t length)
    {
        // The seed 7000 + table gives each table its own content; memcpy writes into the fixed
        // data array, so length must not exceed it, and 1024 is the largest used here.
        const auto bytes = randomBytes (7000 + table, length);
        std::memcpy (image.microTunings[table].data, bytes.data(), length);
        image.microTunings[table].length = (uint32_t) length;
    }

    /** Every bank and multi bank full, favourites, all 32 tables and the phrase. */
    void fillWholeImage (UnitBackupImage& image)
    {
        // Banks get seeds 1 to 8 and multi banks 20 upward, so a piece read into the wrong place
        // shows as a mismatch.
        for (int b = 0; b < UnitBackupImage::numBanks; ++b)
            fillBank (image.banks[b], b + 1, 128);

        for (int m = 0; m < UnitBackupImage::numMultis; ++m)
            fillMulti (image.multis[m], m + 20, 128);

        image.favourites.ids = { 0x0000, 0x0281, 0x0400, 0x067f };

        for (int t = 0; t < UnitBackupImage::numMicroTunings; ++t)
            setTable (image, t, t == 0 ? 1024 : (size_t) (1 + t * 31));

        image.arpPhrase = randomBytes (9000, 3000);
    }

    void expectSameImage (const UnitBackupImage& expected, const UnitBackupImage& actual)
    {
        for (int b = 0; b < UnitBackupImage::numBanks; ++b)
        {
            SCOPED_TRACE ("bank " + std::to_string (b));
            expectSameSlots (expected.banks[b], actual.banks[b]);
        }

        for (int m = 0; m < UnitBackupImage::numMultis; ++m)
        {
            SCOPED_TRACE ("multi bank " + std::to_string (m));
            expectSameMultis (expected.multis[m], actual.multis[m]);
        }

        EXPECT_EQ (expected.favourites.ids, actual.favourites.ids);

        for (int t = 0; t < UnitBackupImage::numMicroTunings; ++t)
        {
            SCOPED_TRACE ("table " + std::to_string (t));
            const auto& a = expected.microTunings[t];
            const auto& b = actual.microTunings[t];
            // ASSERT_EQ inside this void helper returns from it on a length mismatch, so the byte
            // comparison never reads past the shorter table; later tables then go unchecked.
            ASSERT_EQ (a.length, b.length);
            EXPECT_EQ (Bytes (a.data, a.data + a.length), Bytes (b.data, b.data + b.length));
        }

        EXPECT_EQ (expected.arpPhrase, actual.arpPhrase);
    }

    // Empty means no bank, multi bank or part holds anything and the tables, favourites and phrase
    // are empty; filePath and damageText are not looked at.
    bool isEmptyImage (UnitBackupImage& image)
    {
        for (auto& bank : image.banks)
            if (bank.countPatches() != 0)
                return false;

        for (auto& multi : image.multis)
            if (multi.countComplete() != 0 || multi.upperPart.countPatches() != 0 || multi.lowerPart.countPatches() != 0)
                return false;

        for (auto& table : image.microTunings)
            if (table.length != 0)
                return false;

        return image.favourites.ids.empty() && image.arpPhrase.empty();
    }

    Entries entriesOf (UnitBackupImage& image)
    {
        juce::ZipFile::Builder builder;
        // The entries come straight from addArchiveEntries without a file, so layout tests need no
        // disk; the time given is what the timestamp entry is made from.
        EXPECT_TRUE (image.addArchiveEntries (builder, juce::Time::getCurrentTime()));
        return zipEntries (archiveOf (builder));
    }

    juce::StringArray namesOf (const Entries& entries)
    {
        juce::StringArray names;

        for (const auto& entry : entries)
            names.add (entry.first);

        return names;
    }

    void writeArchive (const juce::File& file, const Entries& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& entry : entries)
            builder.addEntry (new juce::MemoryInputStream (entry.second, true), 0, entry.first, juce::Time (0));

        const auto archive = archiveOf (builder);
        file.replaceWithData (archive.getData(), archive.getSize());
    }

    /** Sets TZ for one test and restores it (and the C library's idea of it) afterwards. */
    struct ScopedTimeZone
    {
        explicit ScopedTimeZone (const char* zone)
        {
            // getenv returns null when TZ is unset; previous then stays empty and the destructor
            // unsets TZ instead of setting an empty value.
            if (const auto* old = std::getenv ("TZ"))
                previous = old;

            ::setenv ("TZ", zone, 1);
            ::tzset();
        }

        ~ScopedTimeZone()
        {
            if (previous.empty())
                ::unsetenv ("TZ");
            else
                ::setenv ("TZ", previous.c_str(), 1);

            ::tzset();
        }

        std::string previous;
    };

    class BackupFiles : public ::testing::TestWithParam<bool>
    {
    protected:
        // Members are built in declaration order, so the line is chosen before either image exists
        // and its scope ends only after both are destroyed.
        LineScope line { GetParam() };
        TempFolder temp;
        std::unique_ptr<UnitBackupImage> image = std::make_unique<UnitBackupImage>();
        std::unique_ptr<UnitBackupImage> readBack = std::make_unique<UnitBackupImage>();
    };

    // Gives the parameter readable names in the generated test names, Morda for true and Tarqa for
    // false.
    std::string lineName (const ::testing::TestParamInfo<bool>& info)  { return info.param ? "Morda" : "Tarqa"; }
}

//==============================================================================
TEST_P (BackupFiles, WholeImageComesBackFieldByField)
{
    fillWholeImage (*image);

    if (! GetParam())
        image->arpPhrase.clear();   // the Tarqatrone line has no phrase

    const auto path = (temp / "unit.backup").getFullPathName();
    ASSERT_TRUE (writeBackupArchive (*image, path));

    // Besides matching field by field, every bank and multi bank must read back full, since
    // fillWholeImage filled all 128 slots of each.
    ASSERT_TRUE (readBack->load (path));
    EXPECT_EQ (readBack->filePath, path);
    expectSameImage (*image, *readBack);

    for (auto& bank : readBack->banks)
        EXPECT_TRUE (bank.isFull());

    for (auto& multi : readBack->multis)
        EXPECT_TRUE (multi.isFull());
}

TEST_P (BackupFiles, EntriesFollowTheLayoutInOrder)
{
    fillWholeImage (*image);
    const auto names = namesOf (entriesOf (*image));

    // Both lines end with the favourites entry, 32 tables named by two lowercase hex digits and
    // the timestamp; only the Morda line puts arpPhrase before the timestamp.
    juce::StringArray expectedTail { "tarqatrone.tarqafav" };

    for (int t = 0; t < 32; ++t)
        expectedTail.add (juce::String::formatted ("microtuning/%02x", t));

    if (GetParam())
    {
        // On the Morda line each bank and multi bank is a single entry, so the whole list is 48
        // names.
        juce::StringArray expected { "A", "B", "C", "D", "E", "F", "G", "H", "M1", "M2", "M3", "M4", "M5" };
        expected.addArray (expectedTail);
        expected.add ("arpPhrase");
        expected.add ("timestamp");
        EXPECT_EQ (names, expected);
        return;
    }

    // Tarqatrone: 129 entries per bank folder, 3 × 128 per multi folder, then the rest.
    ASSERT_EQ (names.size(), 8 * 129 + 5 * 384 + expectedTail.size() + 1);
    const juce::StringArray folders { "A/", "B/", "C/", "D/", "E/", "F/", "G/", "H/" };

    for (int b = 0; b < 8; ++b)
    {
        // fillBank names slot 0 "P0", so each folder opens with 00P0.patch and its 129th entry is
        // list.xml.
        EXPECT_EQ (names[b * 129], folders[b] + "00P0.patch");
        EXPECT_EQ (names[b * 129 + 128], folders[b] + "list.xml");
    }

    for (int m = 0; m < 5; ++m)
        for (int i = 0; i < 384; ++i)
            ASSERT_TRUE (names[8 * 129 + m * 384 + i].startsWith ("M" + juce::String (m + 1) + "/"));

    juce::StringArray tail;
    // Everything after the bank and multi folders is the tail, which on this line has no
    // arpPhrase.
    tail.addArray (names, 8 * 129 + 5 * 384);
    expectedTail.add ("timestamp");
    EXPECT_EQ (tail, expectedTail);
}

TEST_P (BackupFiles, PartlyFilledBanksAndEmptyPiecesAreLeftOut)
{
    // Banks 0 to 4 are full and 5 to 7 lack their last slot; only full banks are written, so F, G
    // and H are expected to be absent.
    for (int b = 0; b < 8; ++b)
        fillBank (image->banks[b], b + 1, b < 5 ? 128 : 127);

    setTable (*image, 2, 10);
    setTable (*image, 31, 1024);

    const auto entries = entriesOf (*image);
    juce::StringArray bankEntries;

    for (const auto& entry : entries)
        if (! entry.first.startsWith ("microtuning/") && entry.first != "timestamp")
            bankEntries.addIfNotAlreadyThere (entry.first.upToFirstOccurrenceOf ("/", false, false));

    if (GetParam())
    {
        // The Morda line writes all five multi bank entries even when they are empty.
        EXPECT_EQ (bankEntries, juce::StringArray ({ "A", "B", "C", "D", "E", "M1", "M2", "M3", "M4", "M5" }));

        for (const auto& entry : entries)
            if (entry.first.startsWith ("M"))
            {
                EXPECT_EQ (entry.second.getSize(), 29u) << entry.first;   // an empty multi bank file
            }
    }
    else
    {
        // No favourites, no multis, no phrase: only the five full folders.
        EXPECT_EQ (bankEntries, juce::StringArray ({ "A", "B", "C", "D", "E" }));
    }

    const auto names = namesOf (entries);
    juce::StringArray tables;

    for (const auto& name : names)
        if (name.startsWith ("microtuning/"))
            tables.add (name);

    // Only the two tables given a length are written; 1f is table 31.
    EXPECT_EQ (tables, juce::StringArray ({ "microtuning/02", "microtuning/1f" }));
    EXPECT_FALSE (names.contains ("tarqatrone.tarqafav") || names.contains ("arpPhrase"));

    // Reading it back: the partial banks are simply not there.
    const auto path = (temp / "partial.backup").getFullPathName();
    ASSERT_TRUE (writeBackupArchive (*image, path));
    ASSERT_TRUE (readBack->load (path));

    // The three partial banks read back with no patches at all, not 127.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (readBack->banks[b].countPatches(), b < 5 ? 128 : 0) << b;

    EXPECT_EQ (readBack->microTunings[2].length, 10u);
    EXPECT_EQ (readBack->microTunings[31].length, 1024u);
    EXPECT_EQ (readBack->microTunings[3].length, 0u);
    EXPECT_TRUE (readBack->favourites.ids.empty());
}

TEST_P (BackupFiles, FailedWriteReportsItAndKeepsTheOldFile)
{
    fillBank (image->banks[0], 1, 128);
    const auto target = temp / "kept.backup";
    ASSERT_TRUE (writeBackupArchive (*image, target.getFullPathName()));
    const auto before = fileBytes (target);

    // A table longer than its record is never cut into the file.
    image->microTunings[4].length = 2000;
    EXPECT_FALSE (writeBackupArchive (*image, target.getFullPathName()));
    // The failed write leaves the earlier file byte for byte as it was.
    EXPECT_EQ (fileBytes (target), before);

    image->microTunings[4].length = 0;
    (temp / "file").replaceWithText ("not a folder");
    // A parent path that is a file and an empty path both make writeBackupArchive return false.
    EXPECT_FALSE (writeBackupArchive (*image, (temp / "file").getChildFile ("x.backup").getFullPathName()));
    EXPECT_FALSE (writeBackupArchive (*image, {}));
}

//==============================================================================
namespace
{
    /** A change to the entries of a good backup, and whether the result must
        still be read; refusal is what the refusing sentence says is wrong. */
    struct BrokenBackup
    {
        const char* name;
        // damage edits a copy of the good backup's entries; the flag says which line is under
        // test, since some cases act on one line only.
        std::function<void (Entries&, bool morda)> damage;
        // The result load must return for the damaged file.
        bool accepted;
        // Runs only when the file is accepted, given the good image and the one read; a null check
        // skips it.
        std::function<void (UnitBackupImage& good, UnitBackupImage& read, bool morda)> check;
        // An empty refusal stands for the sentence that the file holds the other line's backup.
        const char* refusal = "";
    };

    /** Every bank and multi bank, the favourites, tables and phrase are those of good. */
    void expectWholeImage (UnitBackupImage& good, UnitBackupImage& read, bool)
    {
        // Takes the check signature so it can sit in the table; the line flag is ignored.
        expectSameImage (good, read);
    }

    juce::MemoryBlock bytesOfSize (size_t size)
    {
        // Seeding by size makes equal sizes give equal bytes, which LaterTableCopyWins relies on.
        return blockOf (randomBytes ((int) size, size));
    }

    void removeEntries (Entries& entries, std::function<bool (const juce::String&)> match)
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (auto& e) { return match (e.first); }),
                       entries.end());
    }

    // Returns the first entry of that name or null; the cases dereference it at once, so they use
    // only names the good backup holds on that line, as the morda guard around arpPhrase shows.
    juce::MemoryBlock* findEntry (Entries& entries, const juce::String& name)
    {
        for (auto& entry : entries)
            if (entry.first == name)
                return &entry.second;

        return nullptr;
    }

    // Each case edits the entries of one good backup; accepted cases say what load must still
    // read, refused ones give the end of the damageText sentence.
    const BrokenBackup brokenBackups[] = {
        { "MissingBankFolder",
          [] (Entries& e, bool) { removeEntries (e, [] (auto& n) { return n == "B" || n.startsWith ("B/"); }); },
          true,
          [] (UnitBackupImage& good, UnitBackupImage& read, bool)
          {
              // Removing B drops the second bank alone; the first bank and the favourites still
              // read.
              EXPECT_EQ (read.banks[1].countPatches(), 0);
              expectSameSlots (good.banks[0], read.banks[0]);
              EXPECT_EQ (read.favourites.ids, good.favourites.ids);
          } },
        { "OversizedTableIsSkipped",
          [] (Entries& e, bool)
          {
              *findEntry (e, "microtuning/03") = bytesOfSize (1025);
              e.emplace_back ("microtuning/05", bytesOfSize (4000));   // a later copy that does not fit
          },
          true,
          [] (UnitBackupImage& good, UnitBackupImage& read, bool)
          {
              // The 1025-byte table is one over the largest a table holds, so table 3 reads as
              // empty, while table 5 keeps its earlier, fitting copy.
              EXPECT_EQ (read.microTunings[3].length, 0u);
              EXPECT_EQ (read.microTunings[5].length, good.microTunings[5].length);
              EXPECT_EQ (0, std::memcmp (read.microTunings[5].data, good.microTunings[5].data, good.microTunings[5].length));
          } },
        { "LaterTableCopyWins",
          [] (Entries& e, bool) { e.emplace_back ("microtuning/06", bytesOfSize (7)); },
          true,
          [] (UnitBackupImage&, UnitBackupImage& read, bool)
          {
              // The appended 7-byte copy comes after the original, and it is what the image ends
              // up holding.
              EXPECT_EQ (read.microTunings[6].length, 7u);
              EXPECT_EQ (Bytes (read.microTunings[6].data, read.microTunings[6].data + 7), randomBytes (7, 7));
          } },
        // A Mordatrone bank entry that is not read whole refuses the backup
        // (BackupBankEntries); a Tarqatrone patch entry is skipped alone.
        { "OverlongPatchEntry",
          [] (Entries& e, bool morda)
          {
              if (! morda)
                  for (auto& entry : e)
                      if (entry.first.startsWith ("A/05"))
                          entry.second = bytesOfSize (2787);   // longer than any patch
          },
          true,
          [] (UnitBackupImage& good, UnitBackupImage& read, bool morda)
          {
              // On the Tarqa line only slot 5 of bank A is lost, leaving 127; on the Morda line
              // damage changed nothing.
              EXPECT_EQ (read.banks[0].countPatches(), morda ? 128 : 127);
              EXPECT_EQ (read.banks[0].isFull(), morda);
              expectSameSlots (good.banks[1], read.banks[1]);
          } },
        { "OversizedPhraseIsSkipped",
          [] (Entries& e, bool morda)
          {
              // Only the Morda line writes an arpPhrase entry, so only there can it be replaced;
              // one byte over maxArpPhraseBytes leaves the phrase empty.
              if (morda)
                  *findEntry (e, "arpPhrase") = bytesOfSize (BackupFormat::maxArpPhraseBytes + 1);
          },
          true,
          [] (UnitBackupImage& good, UnitBackupImage& read, bool morda)
          {
              EXPECT_TRUE (morda ? read.arpPhrase.empty() : read.arpPhrase == good.arpPhrase);
          } },
        { "NothingButATimestampResetsTheRest",
          [] (Entries& e, bool) { removeEntries (e, [] (auto& n) { return n != "timestamp"; }); },
          true,
          [] (UnitBackupImage&, UnitBackupImage& read, bool) { EXPECT_TRUE (isEmptyImage (read)); } },
        // Entries no reader of the line takes are left out; the rest is read.
        { "ForeignEntriesAreLeftOut",
          [] (Entries& e, bool morda)
          {
              // None of these names belong to a reader: microtuning/20 would be table 32, past the
              // last table, and the folder entry carries no data.
              e.emplace_back ("readme.txt", bytesOfSize (100));
              e.emplace_back ("__MACOSX/._A", bytesOfSize (50));
              e.emplace_back (".DS_Store", bytesOfSize (60));
              e.emplace_back ("sub/", juce::MemoryBlock());
              e.emplace_back ("microtuning/20", bytesOfSize (10));

              if (! morda)
                  e.emplace_back ("arpPhrase", bytesOfSize (3000));   // the other line's phrase
          },
          true, expectWholeImage },
        { "OtherLinesEntriesBesideThisLinesBanksAreLeftOut",
          [] (Entries& e, bool morda)
          {
              // With this line's banks present, an entry shaped like the other line's bank is
              // ignored rather than refusing the file.
              if (morda)
                  e.emplace_back ("A/00Patch.patch", bytesOfSize (2786));
              else
                  e.emplace_back ("M1", bytesOfSize (29));
          },
          true, expectWholeImage },
        { "NotAZip",
          [] (Entries& e, bool) { e.clear(); e.emplace_back ("<raw>", bytesOfSize (5000)); },
          false, nullptr, "is not a backup file (it is not a zip archive)" },
        { "EmptyArchive",
          [] (Entries& e, bool) { e.clear(); },
          false, nullptr, "holds nothing of a unit backup" },
        { "ForeignEntriesOnly",
          [] (Entries& e, bool) { e.clear(); e.emplace_back ("readme.txt", bytesOfSize (100)); },
          false, nullptr, "holds nothing of a unit backup" },
        { "BankFileInsteadOfABackup",
          [] (Entries& e, bool)
          {
              // A top-level patch and list.xml, as a single bank file writes them, is told apart
              // from a backup.
              e.clear();
              e.emplace_back ("00Patch.patch", bytesOfSize (2786));
              e.emplace_back ("list.xml", bytesOfSize (10));
          },
          false, nullptr, "holds a bank, not a unit backup" },
        { "FavouritesNotXml",
          [] (Entries& e, bool) { *findEntry (e, "tarqatrone.tarqafav") = bytesOfSize (300); },
          false, nullptr, "holds a favourites list that cannot be read" },
        { "FavouritesOversized",
          [] (Entries& e, bool)
          {
              // 20000 patches is past the 1664 a favourites list may hold.
              const auto text = "<list>" + juce::String::repeatedString ("<patch id=\"0x0101\"/>", 20000) + "</list>";
              *findEntry (e, "tarqatrone.tarqafav") = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
          },
          false, nullptr, "holds a favourites list of more than 1664 patches" },
        { "OtherLinesBackup",
          [] (Entries& e, bool morda)
          {
              // The favourites and tables stay: both lines' backups have them.
              removeEntries (e, [] (auto& n) { return ! n.startsWith ("microtuning/") && n != "tarqatrone.tarqafav" && n != "timestamp"; });

              // With only entries both lines share, plus one of the other line's bank entries, the
              // file reads as the other line's backup and is refused.
              if (morda)
                  e.emplace_back ("A/00Patch.patch", bytesOfSize (2786));
              else
                  e.emplace_back ("M1", bytesOfSize (29));
          },
          false, nullptr, "" },
    };
}

TEST_P (BackupFiles, BrokenBackupsAreRefusedOrReadWithoutHarm)
{
    const bool morda = GetParam();
    fillWholeImage (*image);

    if (! morda)
        image->arpPhrase.clear();

    // Each case starts from an image that holds a whole other backup, so leftovers would show.
    const auto goodPath = (temp / "good.backup").getFullPathName();
    ASSERT_TRUE (writeBackupArchive (*image, goodPath));
    juce::MemoryBlock goodArchive;
    ASSERT_TRUE (juce::File (goodPath).loadFileAsData (goodArchive));
    const auto goodEntries = zipEntries (goodArchive);

    for (const auto& broken : brokenBackups)
    {
        SCOPED_TRACE (broken.name);
        auto entries = goodEntries;
        broken.damage (entries, morda);
        // The case name becomes the file name, which damageText repeats.
        const auto file = temp / (juce::String (broken.name) + ".backup").toRawUTF8();

        // The <raw> marker means the block is written as the whole file, bypassing the zip
        // builder, so NotAZip gets bytes that are no archive.
        if (! entries.empty() && entries.front().first == "<raw>")
            file.replaceWithData (entries.front().second.getData(), entries.front().second.getSize());
        else
            writeArchive (file, entries);

        ASSERT_TRUE (readBack->load (goodPath));
        // load returns whether the file was taken, and filePath names the file even when it is
        // refused.
        EXPECT_EQ (readBack->load (file.getFullPathName()), broken.accepted);
        EXPECT_EQ (readBack->filePath, file.getFullPathName());

        if (! broken.accepted)
        {
            // A sentence that names the file and what is wrong.
            const juce::String otherLine = morda ? "holds a Tarqatrone backup, not a Mordatrone backup"
                                                 : "holds a Mordatrone backup, not a Tarqatrone backup";
            // Cases with an empty refusal expect the other-line sentence, whose wording depends on
            // which line is under test.
            const auto refusal = juce::String (broken.refusal).isEmpty() ? otherLine : juce::String (broken.refusal);
            EXPECT_EQ (readBack->damageText, "The backup file " + file.getFileName() + " " + refusal + ".");
            // A refused file leaves the image empty, not holding the good backup loaded just
            // before.
            EXPECT_TRUE (isEmptyImage (*readBack));
        }
        else
        {
            EXPECT_TRUE (readBack->damageText.isEmpty()) << readBack->damageText;

            if (broken.check)
                broken.check (*image, *readBack, morda);
        }
    }
}

TEST_P (BackupFiles, FavouritesOfEveryLengthTheReaderTakesComeBackTheSame)
{
    fillBank (image->banks[0], 1, 128);
    const auto path = (temp / "favourites.backup").getFullPathName();
    // write puts entries into the same file as path, so each load below reads the edited archive.
    const auto write = [&] (const Entries& entries) { writeArchive (temp / "favourites.backup", entries); };

    // Every slot of the 13 banks once, the longest list a unit holds: read,
    // written again from what was read, and read again the same.
    for (int id = 0; id < FavFile::maxIds; ++id)
        image->favourites.ids.push_back ((uint16_t) (FavFile::maxIds - 1 - id));

    // The ids run downward from maxIds - 1 to 0, so the comparisons also check that their order is
    // kept.
    ASSERT_TRUE (writeBackupArchive (*image, path));
    ASSERT_TRUE (readBack->load (path));
    EXPECT_EQ (readBack->favourites.ids, image->favourites.ids);

    // Writing what was read and reading it again shows a second pass changes nothing.
    ASSERT_TRUE (writeBackupArchive (*readBack, path));
    auto third = std::make_unique<UnitBackupImage>();
    ASSERT_TRUE (third->load (path));
    EXPECT_EQ (third->favourites.ids, image->favourites.ids);

    // Another writer's roomier layout of as many ids is read the same.
    juce::MemoryBlock written;
    ASSERT_TRUE (juce::File (path).loadFileAsData (written));
    auto entries = zipEntries (written);
    juce::String roomy = "<list>";

    // Each id gets spaces around the equals sign, a padded tail and four-digit hex, a layout the
    // reader must take while the total stays within maxFavouritesBytes, checked below.
    for (auto id : image->favourites.ids)
        roomy += "\n    <patch   id = \"" + juce::String::formatted ("0x%04x", id) + "\"   " + juce::String::repeatedString (" ", 70) + "/>";

    roomy += "\n</list>\n";
    ASSERT_LE (roomy.getNumBytesAsUTF8(), (size_t) BackupFormat::maxFavouritesBytes);
    *findEntry (entries, BackupFormat::favouritesEntry) = juce::MemoryBlock (roomy.toRawUTF8(), roomy.getNumBytesAsUTF8());
    write (entries);
    ASSERT_TRUE (readBack->load (path));
    EXPECT_EQ (readBack->favourites.ids, image->favourites.ids);

    // One past the limit is never written, and refused on reading with a sentence;
    // so is a list of 12,000 ids.
    image->favourites.ids.push_back (0x0281);
    // Writing fails with maxIds + 1 ids.
    EXPECT_FALSE (writeBackupArchive (*image, path));

    // entries still holds the roomy archive, and only its favourites entry is swapped for each
    // count; both counts get the same refusal.
    for (size_t count : { (size_t) FavFile::maxIds + 1, (size_t) 12000 })
    {
        SCOPED_TRACE (count);
        std::vector<uint16_t> ids (count, 0x0281);
        const auto text = FavFile::toXml (ids);
        *findEntry (entries, BackupFormat::favouritesEntry) = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        write (entries);
        EXPECT_FALSE (readBack->load (path));
        EXPECT_EQ (readBack->damageText, "The backup file favourites.backup holds a favourites list of more than 1664 patches.");
        EXPECT_TRUE (isEmptyImage (*readBack));
    }
}

TEST_P (BackupFiles, MissingFileOnlyNamesTheTarget)
{
    fillWholeImage (*image);
    const auto path = (temp / "new.backup").getFullPathName();

    // The backup command names its new file this way before the unit fills the image.
    EXPECT_FALSE (image->load (path));
    // A missing file makes load fail, yet the path is kept, the image emptied and no file created.
    EXPECT_EQ (image->filePath, path);
    EXPECT_TRUE (isEmptyImage (*image));
    EXPECT_FALSE ((temp / "new.backup").exists());
}

INSTANTIATE_TEST_SUITE_P (Lines, BackupFiles, ::testing::Values (false, true), lineName);

//==============================================================================
TEST (BackupTimestamp, LocalTimeWithMillisecondsAndOffset)
{
    struct Case { const char* zone; const char* expected; };
    // 2025-01-01 04:00:00.123 UTC; POSIX zones count hours west of UTC.
    const juce::Time instant (1735704000123LL);

    // Each zone shifts the same instant: the text gives local wall time, three-digit milliseconds
    // and a signed hh:mm offset, 29 characters in all, and the half- and quarter-hour zones check
    // that offset minutes are kept.
    for (const auto& c : { Case { "XXX-8", "2025-01-01T12:00:00.123+08:00" },
                           Case { "UTC", "2025-01-01T04:00:00.123+00:00" },
                           Case { "XXX+5:30", "2024-12-31T22:30:00.123-05:30" },
                           Case { "XXX-5:45", "2025-01-01T09:45:00.123+05:45" } })
    {
        // The zone is set for one case and restored as zone leaves scope at the end of the
        // iteration.
        ScopedTimeZone zone (c.zone);
        EXPECT_EQ (backupTimestampText (instant), c.expected) << c.zone;
        EXPECT_EQ (backupTimestampText (instant).length(), 29);
    }
}

TEST (BackupTimestamp, WrittenIntoEveryBackup)
{
    LineScope line (false);
    auto image = std::make_unique<UnitBackupImage>();
    // An empty image still yields one entry, the timestamp, since empty pieces are left out.
    const auto entries = entriesOf (*image);

    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].first, "timestamp");
    const auto text = juce::String::createStringFromData (entries[0].second.getData(), (int) entries[0].second.getSize());
    EXPECT_EQ (text.length(), 29);
    EXPECT_TRUE (text.endsWith ("+00:00"));   // CTest runs in UTC
    // Character 10 separates the date from the time.
    EXPECT_EQ (text.substring (10, 11), "T");
}

TEST (BackupImage, ProgramImageIsResetAndLoadedThroughTheFreeFunctions)
{
    LineScope line (true);
    TempFolder temp;
    // theBackupImage returns a reference to the program-wide image, so the free functions below
    // act on the object the test filled.
    auto& image = theBackupImage();
    fillWholeImage (image);
    const auto path = (temp / "unit.Mordatronebackup").getFullPathName();
    ASSERT_TRUE (writeBackupArchive (image, path));

    // resetBackupImage empties that image; loadBackupFile then fills it again from the file and
    // sets filePath.
    resetBackupImage();
    EXPECT_TRUE (isEmptyImage (image));

    ASSERT_TRUE (loadBackupFile (path));
    EXPECT_EQ (image.filePath, path);
    // Table 0 had 1024 bytes and the phrase is kept on this line, so these values show the file
    // was read back.
    EXPECT_EQ (image.microTunings[0].length, 1024u);
    EXPECT_TRUE (image.banks[7].isFull());
    EXPECT_FALSE (image.arpPhrase.empty());
}

TEST (BackupImage, FactoryBackupsOfBothLinesAreRead)
{
    TempFolder temp;
    auto image = std::make_unique<UnitBackupImage>();

    for (bool morda : { false, true })
    {
        // The line is set before its records load, since a backup of the other line is refused.
        LineScope line (morda);

        for (const auto& record : morda ? g_mordaFactoryBackups : g_tarqaFactoryBackups)
        {
            SCOPED_TRACE (record.fileName);
            ASSERT_NE (record.data, nullptr);
            const auto file = temp / record.fileName.toRawUTF8();
            file.replaceWithData (record.data, (size_t) record.size);

            // One image object serves every record, so each load must replace what the previous
            // one read.
            ASSERT_TRUE (image->load (file.getFullPathName()));
            EXPECT_TRUE (image->banks[0].isFull());
        }
    }
}
