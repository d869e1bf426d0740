/*
 * Opens bank files of every kind through the manager's panes and checks which ones open editable
 * and which are held read-only with a sentence naming the file and its problem. IncompleteBankFile
 * writes the test files into the fixture's folder and builds unit backups. Its expectRefusedWhole
 * runs a fixed round of edits against a read-only pane and checks that each is refused with the
 * same text and that the file's bytes never change. Free helpers build zip archives from named
 * entries, damage them at standard ZIP offsets, or add index entries to Mordatrone bank files, so
 * each case shapes one problem.
 */
#include "BankFileTestSupport.h"
#include "ManagerTestSupport.h"

#include "banks/files/BankFileCheck.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/manager/BankEditTexts.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
        // The file carries the kind's extension, so open (kind, file) sees a file named for that
        // kind, whatever its bytes hold.
        const auto file = folder.getChildFile (name + extensionOf (kind));
        // With size 0 JUCE deletes the file instead of writing it, so callers that need an empty
        // file create it afterwards.
        EXPECT_TRUE (file.replaceWithData (bytes, size));
        return file;
    }

    juce::File fileWith (Kind kind, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // Forwards a MemoryBlock's data and size to the raw overload.
        return fileWith (kind, name, bytes.getData(), bytes.getSize());
    }

    /** A Tarqatrone or Mordatrone backup of the line, with one full bank. */
    juce::MemoryBlock backupBytes (bool morda)
    {
        // The backup is built under the given line, so its patches take that line's format. All
        // slots of bank 0 are filled and two favourite ids are set before the archive is written.
        const LineScope line (morda);
        auto image = std::make_unique<UnitBackupImage>();

        for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            putPatch (image->banks[0], slot, "B", slot);

        image->favourites.ids = { 1, 2 };
        // Every call writes to the same unit.backup path, so each call replaces the last. The
        // backup load loop further down reads this file.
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
        // The pane must open and be read-only, and its reason must name the file, contain the
        // expected fragment and appear in the status exactly once.
        const auto reason = manager->getPaneReadOnlyText (pane);
        EXPECT_TRUE (reason.contains (file.getFileName())) << reason;
        EXPECT_TRUE (reason.contains (whatIsWrong)) << reason;
        EXPECT_EQ (status.take(), said (reason));

        // Four edits of different kinds are tried. waitForEditJobs lets any queued edit finish,
        // then each must have been refused with the same reason, and the file must still hold the
        // bytes read before it was opened.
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

// Runs the cut-file test once for each bank kind.
class CutBankFile : public IncompleteBankFile, public ::testing::WithParamInterface<Kind> {};
}

TEST_P (CutBankFile, OpensReadOnlyWhereverItIsCutAndIsNeverSavedOver)
{
    const auto kind = GetParam();
    // A bank with 6 patches gives the whole file; each case keeps only its first length bytes.
    const auto whole = bytesOf (makeFullBankFile (kind, "whole", 6));
    const auto size = whole.getSize();

    // The file's first bytes only, from none to all but the last.
    for (auto length : { size_t (0), size_t (1), size_t (2), size_t (15), size_t (28), size_t (29), size_t (40),
                         size / 3, size / 2, size - 22, size - 1 })
    {
        SCOPED_TRACE (std::to_string (length) + " of " + std::to_string (size) + " bytes");
        // Each length gets its own file name, so every cut file is a separate file in the folder.
        const auto file = fileWith (kind, "Cut" + juce::String ((int) length), whole.getData(), length);

        // JUCE deletes a file it is to fill with nothing.
        if (length == 0)
        {
            ASSERT_TRUE (file.create());
        }

        // An empty whatIsWrong matches any text, so here only the file name is required and the
        // wording is checked below.
        const auto reason = expectRefusedWhole (kind, file, "");

        // An empty file gets the empty message. Any other prefix counts as cut short or damaged,
        // whichever of the two wordings the reader chose.
        if (length == 0)
            EXPECT_TRUE (reason.contains ("is empty")) << reason;
        else
            EXPECT_TRUE (reason.contains ("is cut short or damaged") || reason.contains ("is damaged")) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P (AllKinds, CutBankFile, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

TEST_F (IncompleteBankFile, WrongKindsAndAZipMarkAloneOpenReadOnlyWithWhatIsWrong)
{
    // Whole banks of each kind, to be written into files named for the other kind.
    const auto tarqaMulti = bytesOf (makeFullBankFile (Kind::tarqaMulti, "multi", 3));
    const auto tarqaSingle = bytesOf (makeFullBankFile (Kind::tarqaSingle, "single", 3));
    const auto mordaMulti = bytesOf (makeFullBankFile (Kind::mordaMulti, "multi", 3));
    const auto mordaSingle = bytesOf (makeFullBankFile (Kind::mordaSingle, "single", 3));
    // Just the two-byte zip mark, with nothing after it.
    const auto zipMark = juce::MemoryBlock ("PK", 2);
    // Tarqatrone banks are zip archives, so a bare mark reads as a cut-short zip and a backup is
    // recognised as a backup. For Mordatrone files, anything that begins with the mark gets this
    // one text.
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
        { Kind::tarqaSingle, "Empty",        {},                  "is empty (it holds no bytes)" },
        { Kind::tarqaMulti,  "Empty",        {},                  "is empty (it holds no bytes)" },
        { Kind::mordaSingle, "Empty",        {},                  "is empty (it holds no bytes)" },
        { Kind::mordaMulti,  "Empty",        {},                  "is empty (it holds no bytes)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + extensionOf (c.kind));
        // A file named for the case's kind, holding the bytes of another kind or of a backup.
        const auto file = fileWith (c.kind, c.name, c.bytes);

        // JUCE deletes a file it is to fill with nothing.
        if (c.bytes.isEmpty())
        {
            ASSERT_TRUE (file.create());
        }

        const auto reason = expectRefusedWhole (c.kind, file, c.whatIsWrong);
        // Besides containing the fragment, the whole reason must equal the text built by the same
        // two helpers, BankEditTexts::damaged and BankFileCheck::problemText, so a change of
        // wording shows up here.
        EXPECT_EQ (reason, BankEditTexts::damaged (BankFileCheck::problemText (file.getFullPathName(), c.whatIsWrong)));
    }
}

TEST_F (IncompleteBankFile, WholeBanksOfEveryKindStillOpenEditable)
{
    for (auto kind : allKinds)
    {
        SCOPED_TRACE (kindName (kind));
        const LineScope line (isMorda (kind));

        // Counts of 0, 1 and 128 patches: an empty bank file and a full one are whole banks as
        // well.
        for (int count : { 0, 1, 128 })
        {
            const auto pane = open (kind, makeFullBankFile (kind, "whole" + juce::String (count), count));
            EXPECT_FALSE (manager->isPaneReadOnly (pane)) << count << " " << manager->getPaneReadOnlyText (pane);
            manager->releasePane (pane);
        }
    }

    // Opening whole banks writes nothing to the status.
    EXPECT_TRUE (status.take().empty());
}

//==============================================================================
namespace
{
using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

juce::MemoryBlock bytesOfLength (size_t length, int seed)
{
    // A seeded juce::Random gives the same bytes on every run for a given seed and length.
    juce::Random random (seed);
    juce::MemoryBlock bytes (length);

    for (size_t i = 0; i < length; ++i)
        static_cast<uint8_t*> (bytes.getData())[i] = (uint8_t) random.nextInt (256);

    return bytes;
}

// Compression 0 stores entries as they are and 9 deflates them. Time (0) gives every entry the
// same timestamp on every run. The true flag makes each stream keep its own copy of the entry's
// bytes.
juce::MemoryBlock zipOf (const Entries& entries, int compression = 0)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), compression, name, juce::Time (0));

    return banktest::archiveOf (builder);
}

Entries without (Entries entries, const juce::String& name)
{
    // Drops every entry with that exact name, not just the first.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.first == name; }), entries.end());
    return entries;
}

Entries plus (Entries entries, const Entries& more)
{
    // Appends more after the existing entries, so they come later in the archive.
    entries.insert (entries.end(), more.begin(), more.end());
    return entries;
}

/** The entry of a zip bank file whose name starts with start. */
std::pair<juce::String, juce::MemoryBlock> entryStarting (const juce::File& file, const juce::String& start)
{
    // Returns the first match in archive order. When there is none, it records a test failure and
    // returns an empty pair.
    for (const auto& entry : banktest::zipEntries (bytesOf (file)))
        if (entry.first.startsWith (start))
            return entry;

    ADD_FAILURE() << "no entry " << start;
    return {};
}

uint16_t u16At (const juce::MemoryBlock& bytes, size_t at)
{
    const auto* b = static_cast<const uint8_t*> (bytes.getData()) + at;
    // Reads two bytes little-endian, as ZIP stores them; at must leave two bytes in range.
    return (uint16_t) (b[0] | (b[1] << 8));
}

void putUInt32 (juce::MemoryBlock& bytes, size_t at, uint32_t value)
{
    // Writes value little-endian over four bytes from at, as ZIP and the Mordatrone bank header
    // store it.
    for (size_t b = 0; b < 4; ++b)
        static_cast<uint8_t*> (bytes.getData())[at + b] = (uint8_t) (value >> (8 * b));
}

/** Flips a byte of the first entry's data; its directory keeps the old CRC. */
juce::MemoryBlock withFirstEntryDamaged (juce::MemoryBlock archive)
{
    // A ZIP local file header is 30 bytes, followed by the name and extra field whose lengths sit
    // at offsets 26 and 28. The sum lands on the first entry's data, and + 4 picks its fifth byte.
    // XOR 0x20 flips one bit, so the stored CRC no longer matches.
    static_cast<uint8_t*> (archive.getData())[30u + u16At (archive, 26) + u16At (archive, 28) + 4] ^= 0x20;
    return archive;
}

/** The first entry's directory says it inflates to fewer bytes than it does. */
juce::MemoryBlock withFirstEntryShortInItsDirectory (juce::MemoryBlock archive, uint32_t fewer)
{
    const auto* bytes = static_cast<const uint8_t*> (archive.getData());

    // Scans for the first central directory header signature. 46 bytes is the fixed part of such a
    // header, so the offset 24 field read below lies within the archive.
    for (size_t i = 0; i + 46 <= archive.getSize(); ++i)
        if (readUInt32LE (bytes + i) == 0x02014b50)
        {
            // Offset 24 in that header is the uncompressed size. It is lowered by fewer in the
            // first header found only.
            putUInt32 (archive, i + 24, readUInt32LE (bytes + i + 24) - fewer);
            break;
        }

    return archive;
}

/** The archive (without a comment) with after bytes behind its end record,
    whose comment length is set to commentBytes: a comment that ends before
    those bytes do, or one cut short. */
juce::MemoryBlock withBytesAfterItsEndRecord (juce::MemoryBlock archive, size_t after, uint16_t commentBytes)
{
    // With no comment, the end of central directory record is the last 22 bytes. Its bytes 20 and
    // 21 hold the comment length, little-endian.
    auto* record = static_cast<uint8_t*> (archive.getData()) + archive.getSize() - 22;
    EXPECT_EQ (readUInt32LE (record), 0x06054b50u);
    record[20] = (uint8_t) commentBytes;
    record[21] = (uint8_t) (commentBytes >> 8);
    // The appended bytes come from seed 17, so they are the same on every run.
    archive.append (bytesOfLength (after, 17).getData(), after);
    return archive;
}

/** A Mordatrone bank file with one more index entry (fields after the slot) at the end of its index. */
juce::MemoryBlock withIndexEntry (const juce::MemoryBlock& bank, const std::vector<int32_t>& fields)
{
    const auto* bytes = static_cast<const uint8_t*> (bank.getData());
    // The header holds the index entry count at byte 21 and the start of the data at byte 25. The
    // first 29 bytes are copied as the header of the new file.
    const auto count = readInt32LE (bytes + 21), dataBase = readInt32LE (bytes + 25);
    // Each field is a 32-bit value, so three fields make a 12-byte entry.
    const auto entryBytes = (int32_t) (fields.size() * 4);

    juce::MemoryBlock out (bytes, 29);
    // The count grows by one and the data start moves by the new entry's size, since the entry
    // goes in ahead of the data.
    putUInt32 (out, 21, (uint32_t) (count + 1));
    putUInt32 (out, 25, (uint32_t) (dataBase + entryBytes));
    // Copies the existing index as count entries of the new entry's size.
    out.append (bytes + 29, (size_t) (count * entryBytes));

    for (auto field : fields)
        out.append (&field, 4);   // the test machine is little-endian, as the format

    // The data region follows unchanged.
    out.append (bytes + dataBase, bank.getSize() - (size_t) dataBase);
    return out;
}
}

// Files that read as the readers read them open editable with what the
// readers take; entries they skip are left out one by one.
TEST_F (IncompleteBankFile, LegalShapesOpenEditableWithWhatTheReadersTake)
{
    // Slots 0, 3, 5 and 127 hold patches, each keyed by slot with a content value.
    const std::map<int, int> content { { 0, 0 }, { 3, 3 }, { 5, 5 }, { 127, 127 } };
    std::map<Kind, juce::File> bases;
    std::map<Kind, std::vector<juce::String>> basePrints;

    for (auto kind : allKinds)
    {
        bases[kind] = makeBankFile (kind, "base", content);
        const LineScope line (isMorda (kind));
        basePrints[kind] = printsOfFile (bases[kind], isMulti (kind));
    }

    const auto tarqaSingle = banktest::zipEntries (bytesOf (bases[Kind::tarqaSingle]));
    const auto tarqaMulti = banktest::zipEntries (bytesOf (bases[Kind::tarqaMulti]));
    const auto fullSingle = banktest::zipEntries (bytesOf (makeFullBankFile (Kind::tarqaSingle, "full")));
    // Slot 3's entry, taken from another bank where it holds content 33. It is used where a later
    // entry for the same slot must win.
    const auto other3 = entryStarting (makeBankFile (Kind::tarqaSingle, "other", { { 3, 33 } }), "03");

    auto expectedWith3 = basePrints[Kind::tarqaSingle];
    expectedWith3[3] = printOf (Kind::tarqaSingle, 33);

    juce::MemoryBlock readmeDamaged;
    {
        // readme.txt is placed first so that withFirstEntryDamaged hits it and not a patch. The
        // bank still opens because that entry is never read.
        auto archive = zipOf (plus ({ { "readme.txt", bytesOfLength (100, 1) } }, tarqaSingle));
        readmeDamaged = withFirstEntryDamaged (archive);
    }

    // JUCE's reader takes the end record wherever its search meets it and
    // never looks at the comment; the backups are read the same way.
    const auto hundredAfter = [] (const juce::MemoryBlock& b) { return withBytesAfterItsEndRecord (b, 100, 0); };
    // Comment length 30 with 100 bytes after the end record: the claimed comment ends 70 bytes
    // before the file does.
    const auto commentShorter = [] (const juce::MemoryBlock& b) { return withBytesAfterItsEndRecord (b, 100, 30); };
    // Comment length 50 with only 20 bytes after the record: the claimed comment runs past the end
    // of the file.
    const auto commentCut = [] (const juce::MemoryBlock& b) { return withBytesAfterItsEndRecord (b, 20, 50); };

    struct Case { Kind kind; const char* name; juce::MemoryBlock bytes; std::vector<juce::String> expected; };
    // Each case gives the prints its pane must show. Foreign names, folders, entries one byte over
    // a patch or multi size, and Mordatrone index entries for slots outside 0 to 127 or for multi
    // records of length 300 or 0 are skipped, which leaves the base bank. A missing list.xml still
    // yields the slots, and empty archives give 128 empty prints.
    const Case cases[] {
        { Kind::tarqaSingle, "HundredBytesAfterTheEndRecord", hundredAfter (bytesOf (bases[Kind::tarqaSingle])), basePrints[Kind::tarqaSingle] },
        { Kind::tarqaMulti, "HundredBytesAfterTheEndRecord", hundredAfter (bytesOf (bases[Kind::tarqaMulti])), basePrints[Kind::tarqaMulti] },
        { Kind::tarqaSingle, "CommentShorterThanWhatFollows", commentShorter (bytesOf (bases[Kind::tarqaSingle])), basePrints[Kind::tarqaSingle] },
        { Kind::tarqaMulti, "CommentShorterThanWhatFollows", commentShorter (bytesOf (bases[Kind::tarqaMulti])), basePrints[Kind::tarqaMulti] },
        { Kind::tarqaSingle, "CommentCutShort", commentCut (bytesOf (bases[Kind::tarqaSingle])), basePrints[Kind::tarqaSingle] },
        { Kind::tarqaSingle, "ForeignNames",
          zipOf (plus (tarqaSingle, { { "80x.patch", bytesOfLength (2786, 2) }, { "g1x.patch", bytesOfLength (2786, 3) },
                                      { "5.", bytesOfLength (10, 4) }, { "x/", {} }, { "sub/", {} },
                                      { "readme.txt", bytesOfLength (100, 5) }, { "__MACOSX/._03P3.patch", bytesOfLength (82, 6) },
                                      { ".DS_Store", bytesOfLength (6148, 7) } })),
          basePrints[Kind::tarqaSingle] },
        { Kind::tarqaSingle, "OverLongEntryForASlot",
          zipOf (plus (tarqaSingle, { { "05Long.patch", bytesOfLength (2787, 8) }, { "07Long.patch", bytesOfLength (2787, 9) } })),
          basePrints[Kind::tarqaSingle] },
        { Kind::tarqaSingle, "WholeBankWithoutListXml",
          zipOf (without (fullSingle, "list.xml")), printsOfFile (makeFullBankFile (Kind::tarqaSingle, "full"), false) },
        { Kind::tarqaSingle, "FolderAndNoListXml",
          zipOf (plus (without (tarqaSingle, "list.xml"), { { "sub/", {} } }), 9), basePrints[Kind::tarqaSingle] },
        { Kind::tarqaSingle, "LaterEntryReplacesAnEarlierOne", zipOf (plus (tarqaSingle, { other3 })), expectedWith3 },
        { Kind::tarqaSingle, "DamagedEntryThatIsNotRead", readmeDamaged, basePrints[Kind::tarqaSingle] },
        { Kind::tarqaSingle, "NoEntries", zipOf ({}), std::vector<juce::String> (128) },
        { Kind::tarqaSingle, "ForeignEntriesOnly", zipOf ({ { "readme.txt", bytesOfLength (10, 10) } }), std::vector<juce::String> (128) },
        { Kind::tarqaMulti, "ForeignKindsAndOverLongPieces",
          zipOf (plus (tarqaMulti, { { "M_80x.patch", bytesOfLength (128, 11) }, { "X_00x.patch", bytesOfLength (128, 12) },
                                     { "u_00x.patch", bytesOfLength (2786, 13) }, { "M_03x.patch", bytesOfLength (129, 14) },
                                     { "U_05x.patch", bytesOfLength (2787, 15) }, { "list.xml", bytesOfLength (40, 16) } })),
          basePrints[Kind::tarqaMulti] },
        { Kind::tarqaMulti, "NoEntries", zipOf ({}), std::vector<juce::String> (128) },
        { Kind::mordaSingle, "IndexEntryForSlot200OutsideTheFile",
          withIndexEntry (bytesOf (bases[Kind::mordaSingle]), { 200, 99999999, 5120 }), basePrints[Kind::mordaSingle] },
        { Kind::mordaSingle, "IndexEntryForANegativeSlot",
          withIndexEntry (bytesOf (bases[Kind::mordaSingle]), { -1, 0, 5120 }), basePrints[Kind::mordaSingle] },
        { Kind::mordaMulti, "MultiLongerThan256OutsideTheFile",
          withIndexEntry (bytesOf (bases[Kind::mordaMulti]), { 7, 99999999, 300, 99999999, 5120, 99999999, 5120 }),
          basePrints[Kind::mordaMulti] },
        { Kind::mordaMulti, "EmptyMultiRecordOutsideTheFile",
          withIndexEntry (bytesOf (bases[Kind::mordaMulti]), { 8, 99999999, 0, 99999999, 5120, 99999999, 5120 }),
          basePrints[Kind::mordaMulti] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + extensionOf (c.kind));
        const LineScope line (isMorda (c.kind));
        const auto file = fileWith (c.kind, c.name, c.bytes);
        const auto pane = open (c.kind, file);
        // ASSERT ends the test here, so a failed open never reaches getPaneBank with that pane.
        ASSERT_GE (pane, 0);
        EXPECT_FALSE (manager->isPaneReadOnly (pane)) << manager->getPaneReadOnlyText (pane);
        // The bank must open editable, carry no damage mark, and hold exactly the expected prints.
        EXPECT_FALSE (manager->getPaneBank (pane)->isDamaged());
        EXPECT_EQ (prints (*manager->getPaneBank (pane)), c.expected);
        manager->releasePane (pane);
    }

    // Unit backups get the same three end-record changes. backupBytes writes unit.backup, which is
    // loaded once for the reference bank 0 and then overwritten by each changed form before
    // reloading.
    for (bool morda : { false, true })
    {
        const auto whole = backupBytes (morda);
        const LineScope line (morda);
        const auto file = folder.getChildFile ("unit.backup");
        auto image = std::make_unique<UnitBackupImage>();
        ASSERT_TRUE (image->load (file.getFullPathName()));
        const auto bankA = prints (image->banks[0]);
        // A nonempty first print shows that bank 0 really loaded.
        ASSERT_FALSE (bankA.front().isEmpty());

        for (const auto& bytes : { hundredAfter (whole), commentShorter (whole), commentCut (whole) })
        {
            // Overwrites the same unit.backup file that the image loads.
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            EXPECT_TRUE (image->load (file.getFullPathName())) << image->damageText;
            EXPECT_EQ (prints (image->banks[0]), bankA);
        }
    }

    // None of these opens reported anything.
    EXPECT_TRUE (status.take().empty());
}

// Files that are damaged are refused whole, read-only, with a sentence that
// names the file and what is wrong.
TEST_F (IncompleteBankFile, DamagedShapesOpenReadOnlyWithWhatIsWrong)
{
    // Slots 0, 3 and 5 hold patches in each base file.
    const std::map<int, int> content { { 0, 0 }, { 3, 3 }, { 5, 5 } };
    const auto tarqaSingle = bytesOf (makeBankFile (Kind::tarqaSingle, "base", content));
    const auto mordaSingle = bytesOf (makeBankFile (Kind::mordaSingle, "base", content));
    const auto mordaMulti = bytesOf (makeBankFile (Kind::mordaMulti, "base", content));
    // The first entry is the one the damage helpers hit, so its name is what the checksum message
    // must quote.
    const auto firstName = banktest::zipEntries (tarqaSingle).front().first;
    const auto checksum = "is damaged (its entry \"" + firstName + "\" fails its checksum)";

    // The first patch deflated, its directory saying it is 100 bytes shorter than it inflates.
    auto deflated = zipOf (banktest::zipEntries (tarqaSingle), 9);
    // Deflated so the entry's data can expand past its recorded size. The reader must report this
    // as the same checksum failure.
    const auto shortInDirectory = withFirstEntryShortInItsDirectory (deflated, 100);

    const auto sharedBlocks = hostile::sharedExtensionMordaBank (false, 60000);
    // Zero-filled, and one byte over the largest single bank the format allows.
    const juce::MemoryBlock tooLarge (MordaBankFormat::maxSingleBankBytes + 1, true);

    // One patch with a block of 1.6 MB, every other slot's entry on its patch
    // bytes: read, it would be a bank larger than any bank file.
    auto sharedPatches = hostile::mordaBankHeader (false, 128);

    // Each of the 128 index entries holds its slot, offset 0 and a length, so every slot starts
    // reading at the same place. Slot 0 covers 5120 plus 1,600,000 bytes and the others 5120.
    for (int32_t slot = 0; slot < 128; ++slot)
        for (auto field : { slot, 0, slot == 0 ? 5120 + 1600000 : 5120 })
            hostile::appendInt32LE (sharedPatches, field);

    const auto bigRecord = hostile::largeMordaRecord (1600000);
    sharedPatches.insert (sharedPatches.end(), bigRecord.begin(), bigRecord.end());

    // The end record pointing into the first patch's bytes, where no directory begins.
    auto misplacedDirectory = tarqaSingle;
    // Bytes 16 to 19 of the end record hold the central directory's offset, written little-endian
    // one byte at a time: 100, 0, 0, 0.
    static_cast<uint8_t*> (misplacedDirectory.getData())[misplacedDirectory.getSize() - 22 + 16] = 100;
    static_cast<uint8_t*> (misplacedDirectory.getData())[misplacedDirectory.getSize() - 22 + 17] = 0;
    static_cast<uint8_t*> (misplacedDirectory.getData())[misplacedDirectory.getSize() - 22 + 18] = 0;
    static_cast<uint8_t*> (misplacedDirectory.getData())[misplacedDirectory.getSize() - 22 + 19] = 0;

    struct Case { Kind kind; const char* name; juce::MemoryBlock bytes; juce::String whatIsWrong; };
    // Each case gives the problem fragment its file must report. Random bytes are not a zip, and
    // both checksum cases name the first entry. Mordatrone index entries whose slot or multi part
    // lies wholly or partly past the end of the file count as cut short. The shared-block,
    // shared-byte and oversized files each have their own text.
    const Case cases[] {
        { Kind::tarqaSingle, "NotAZip", bytesOfLength (5000, 1), BankFileCheck::notZipProblem() },
        { Kind::tarqaSingle, "ReadEntryFailsItsChecksum", withFirstEntryDamaged (tarqaSingle), checksum },
        { Kind::tarqaSingle, "ReadEntryInflatesPastItsSize", shortInDirectory, checksum },
        { Kind::tarqaSingle, "DirectoryNotWhereItsRecordSays", misplacedDirectory, BankFileCheck::cutShortProblem() },
        { Kind::mordaSingle, "ReadSlotOutsideTheFile", withIndexEntry (mordaSingle, { 3, 99999999, 5120 }), "is cut short or damaged" },
        { Kind::mordaSingle, "ReadSlotPartlyOutsideTheFile",
          withIndexEntry (mordaSingle, { 4, 0, (int32_t) mordaSingle.getSize() }), "is cut short or damaged" },
        { Kind::mordaMulti, "ReadMultiPartOutsideTheFile",
          withIndexEntry (mordaMulti, { 4, 0, 256, 0, 5120, 99999999, 5120 }), "is cut short or damaged" },
        { Kind::mordaSingle, "PatchesSharingTheirExtensionBlocks", juce::MemoryBlock (sharedBlocks.data(), sharedBlocks.size()),
          "is damaged (its patches share their extension blocks)" },
        { Kind::mordaSingle, "PatchesSharingTheirBytesBeyondABank", juce::MemoryBlock (sharedPatches.data(), sharedPatches.size()),
          "is damaged (its patches share their bytes)" },
        { Kind::mordaSingle, "LargerThanAnyBank", tooLarge, "is larger than any bank file of its kind (more than 1,705,501 bytes)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + extensionOf (c.kind));
        // Every case gets its own file name in the fixture's folder.
        const auto file = fileWith (c.kind, c.name, c.bytes);

        // JUCE deletes a file it is to fill with nothing.
        if (c.bytes.isEmpty())
        {
            ASSERT_TRUE (file.create());
        }

        const auto reason = expectRefusedWhole (c.kind, file, c.whatIsWrong);
        // The reason may start with either "The bank file" or "The file", followed by the file
        // name and the problem.
        EXPECT_TRUE (reason.startsWith ("The bank file " + file.getFileName() + " " + c.whatIsWrong)
                     || reason.startsWith ("The file " + file.getFileName() + " " + c.whatIsWrong)) << reason;
    }
}
