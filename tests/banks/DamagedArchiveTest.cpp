/*
 * Tests how damaged ZIP archives are detected and reported, from the byte level up to the bank
 * manager. Local helpers build small bank archives with JUCE's ZipFile::Builder and corrupt them
 * in place by reading and writing raw ZIP header fields, and damageOf pushes every entry through
 * CheckedZip to get its damage text. ZipIntegrity's quick directory search and lengthToOpen are
 * checked against JUCE's own reader, including a seeded random run of edits to the directory, the
 * end record and the bytes after it. The last tests save real bank and backup files, damage them
 * on disk, and check that loading refuses them whole, gives the damage text and leaves the file
 * unchanged.
 */
#include "BankFileTestSupport.h"
#include "ManagerTestSupport.h"

#include "banks/manager/BankEditTexts.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/CheckedZip.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/ZipHelpers.h"
#include "banks/files/ZipIntegrity.h"

#include <functional>

using namespace banktest;

namespace
{
    // Reads a little-endian 16-bit value, which is how ZIP stores its header fields.
    uint16_t u16At (const juce::MemoryBlock& bytes, size_t at)
    {
        const auto* b = static_cast<const uint8_t*> (bytes.getData()) + at;
        return (uint16_t) (b[0] | (b[1] << 8));
    }

    /** The first entry's name, from its local header at the start of the archive. */
    juce::String firstEntryName (const juce::MemoryBlock& archive)
    {
        // In a ZIP local header the name starts after the 30 fixed bytes, and its length is the
        // field at offset 26.
        return juce::String::fromUTF8 (static_cast<const char*> (archive.getData()) + 30, u16At (archive, 26));
    }

    /** Flips one byte inside the first entry's data, as a bad disk or a cut
        download would; the directory still holds the old CRC. */
    void damageFirstEntry (juce::MemoryBlock& archive, size_t into = 40)
    {
        // The entry's data follows the 30-byte local header, its name and its extra field, whose
        // length is at offset 28.
        const auto dataStart = 30u + u16At (archive, 26) + u16At (archive, 28);
        // XOR with 0x20 flips one bit, so the bytes no longer match the CRC kept in the central
        // directory.
        static_cast<uint8_t*> (archive.getData())[dataStart + into] ^= 0x20;
    }

    /** Adds extra to the uncompressed size the central directory gives the first entry. */
    void stretchFirstEntrySize (juce::MemoryBlock& archive, uint32_t extra)
    {
        auto* bytes = static_cast<uint8_t*> (archive.getData());

        // Scans for the first central directory header signature; the i + 46 bound keeps the whole
        // 46-byte fixed header inside the block.
        for (size_t i = 0; i + 46 <= archive.getSize(); ++i)
        {
            if (readUInt32LE (bytes + i) == 0x02014b50)
            {
                // Offset 24 of a central header is the uncompressed size; adding a negative value
                // cast to uint32_t wraps around, so it shrinks the size.
                const auto size = readUInt32LE (bytes + i + 24) + extra;

                for (int b = 0; b < 4; ++b)
                    bytes[i + 24 + (size_t) b] = (uint8_t) (size >> (8 * b));

                // Only the first header is changed, so only the first entry's size is wrong.
                return;
            }
        }
    }

    juce::MemoryBlock tarqaBankArchive (int compression)
    {
        auto bank = std::make_unique<TarqaDat>();

        for (int s = 0; s < 4; ++s)
        {
            const auto patch = tarqaPatch (s, "Sound");
            bank->setTarqaPatchData (s, patch.data(), (int) patch.size());
        }

        juce::ZipFile::Builder builder;

        // Entry names come out as "00Sound.patch" to "03Sound.patch". The streams copy the slot
        // data, the builder takes the streams, and a fixed time keeps the archive bytes the same
        // on every run.
        for (int s = 0; s < 4; ++s)
            builder.addEntry (new juce::MemoryInputStream (bank->tarqaSlots[s].data, bank->tarqaSlots[s].length, true),
                              compression, juce::String::formatted ("%02xSound.patch", s), juce::Time (0));

        return archiveOf (builder);
    }

    /** Takes every entry of the archive through CheckedZip; the damage text of file "x", empty when all are sound. */
    juce::String damageOf (const juce::MemoryBlock& archive)
    {
        // The 1 << 30 limits are high enough that no entry here is refused for its size.
        CheckedZip checked (archive.getData(), archive.getSize(), 1 << 30);

        // Bytes that JUCE cannot open as an archive give no zip, and the loop does nothing.
        for (int i = 0; checked.getZip() != nullptr && i < checked.getZip()->getNumEntries(); ++i)
        {
            juce::MemoryBlock bytes;
            // The bytes taken are thrown away; only the damage CheckedZip records while taking
            // them matters.
            checked.take (i, 1 << 30, bytes);
        }

        return checked.damageText ("x");
    }
}

TEST (DamagedArchive, EveryEntryIsCheckedAgainstTheDirectory)
{
    // Each check runs on stored entries (0) and deflated entries (9).
    for (int compression : { 0, 9 })
    {
        SCOPED_TRACE (compression);
        auto archive = tarqaBankArchive (compression);
        EXPECT_EQ (damageOf (archive), "");

        const auto name = firstEntryName (archive);
        auto flipped = archive;
        // The flip is made 40 bytes into a stored entry and 4 bytes into a deflated one.
        damageFirstEntry (flipped, compression == 0 ? 40 : 4);
        EXPECT_EQ (damageOf (flipped), ZipIntegrity::damagedFileText ("x", name));

        // A directory that claims more bytes than the entry delivers, and fewer.
        for (int64_t extra : { 100, -100 })
        {
            auto stretched = archive;
            stretchFirstEntrySize (stretched, (uint32_t) extra);
            EXPECT_EQ (damageOf (stretched), ZipIntegrity::damagedFileText ("x", name)) << extra;
        }
    }

    // An archive without entries, and bytes that are no archive, have nothing damaged in them.
    juce::ZipFile::Builder empty;
    EXPECT_EQ (damageOf (archiveOf (empty)), "");
    // Text that is no archive gives an empty damage text rather than an error.
    EXPECT_EQ (damageOf (juce::MemoryBlock ("not a zip", 9)), "");
}

TEST (DamagedArchive, OnlyArchivesWithoutADirectoryForJuceAreSeenAsSuch)
{
    // The quick search must never miss a record that JUCE's reader finds
    // (its last megabyte and 22 bytes below it), or a readable file would be
    // refused; bytes after the record move it away from the end.
    const auto archive = tarqaBankArchive (0);
    // The size of the window, in bytes, that JUCE's reader searches from the end of the file for
    // the end record.
    const juce::int64 searched = 1048576;

    struct Case { const char* what; juce::int64 trailingBytes; bool mayHave; int juceEntries; };
    // Each case pads zeros after the end record. In the third case JUCE finds no entries, but
    // mayHaveDirectory still says yes: the quick search may answer yes too often, never too
    // rarely.
    const Case cases[] = { { "whole archive", 0, true, 4 },
                           { "record at the end of JUCE's search", searched - 23, true, 4 },
                           { "record just below JUCE's search", searched - 10, true, 0 },
                           { "record below both searches", searched + 64, false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock bytes (archive);
        bytes.setSize (archive.getSize() + (size_t) c.trailingBytes, true);
        juce::MemoryInputStream in (bytes, false);
        // Starting at a non-zero position shows that the check puts the stream back where it found
        // it.
        in.setPosition (7);

        EXPECT_EQ (ZipIntegrity::mayHaveDirectory (in), c.mayHave);
        EXPECT_EQ (in.getPosition(), 7);

        juce::MemoryInputStream again (bytes, false);
        // A fresh stream, so JUCE's count does not depend on where the quick search left the first
        // one.
        EXPECT_EQ (juce::ZipFile (again).getNumEntries(), c.juceEntries);
    }

    // Bytes without any record, too short or empty.
    for (const auto& text : { juce::String ("not a zip"), juce::String ("PK"), juce::String() })
    {
        juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        EXPECT_FALSE (ZipIntegrity::mayHaveDirectory (in));
    }
}

namespace
{
    /** What JUCE's reader makes of the archive: every entry's name, size and bytes. */
    juce::StringArray readByJuce (const void* data, size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);
        juce::StringArray seen;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            juce::MemoryBlock bytes;

            // An entry whose stream cannot be made adds its name and size with no bytes. At most 1
            // MiB of each entry is read.
            if (std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (i) })
                stream->readIntoMemoryBlock (bytes, 1 << 20);

            // Name, size and hex bytes in entry order; comparing two such arrays compares the
            // entries and their order.
            seen.add (entry->filename + " " + juce::String (entry->uncompressedSize) + " " + juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0));
        }

        return seen;
    }

    void putUInt32LE (juce::MemoryBlock& bytes, size_t at, uint32_t value)
    {
        // Bytes that would fall past the end of the block are skipped, so a write near the end may
        // be cut short.
        for (size_t b = 0; b < 4 && at + b < bytes.getSize(); ++b)
            static_cast<uint8_t*> (bytes.getData())[at + b] = (uint8_t) (value >> (8 * b));
    }

    juce::int64 partToOpen (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        in.setPosition (5);
        // Gives how many bytes from the start should be opened; the position check below shows the
        // stream is left at 5.
        const auto part = ZipIntegrity::lengthToOpen (in);
        EXPECT_EQ (in.getPosition(), 5);
        return part;
    }
}

TEST (DamagedArchive, TheOpenedPartReadsAsTheWholeArchive)
{
    // Opened over the part, JUCE's reader must find the same entries with the
    // same bytes as over the whole file, whatever lies after the end record.
    const auto archive = tarqaBankArchive (9);
    const auto other = tarqaBankArchive (0);
    // The archive ends with the fixed 22-byte end record, so it starts this many bytes before the
    // end.
    const auto recordAt = archive.getSize() - 22;

    // shorter: whether bytes are left out (when the record's fields are made of the bytes after it, either).
    enum Shorter { no, yes, either };
    struct Case { const char* what; std::function<void (juce::MemoryBlock&)> make; Shorter shorter; };
    const Case cases[] = {
        { "whole archive", [] (juce::MemoryBlock&) {}, no },
        { "zeros after it", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() + 5000, true); }, yes },
        { "one step of zeros", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() + 23, true); }, no },
        { "a second archive after it", [&] (juce::MemoryBlock& b) { b.append (other.getData(), other.getSize()); }, no },
        { "a second archive and zeros", [&] (juce::MemoryBlock& b) { b.append (other.getData(), other.getSize()); b.setSize (b.getSize() + 3001, true); }, either },
        { "a record and signatures in the bytes after it", [] (juce::MemoryBlock& b) {
              const auto end = b.getSize();
              b.setSize (end + 4000, true);
              putUInt32LE (b, end + 100, 0x04034b50);
              putUInt32LE (b, end + 300, 0x02014b50);
              putUInt32LE (b, end + 3500, 0x06054b50);
              // Two end-record signatures nine bytes apart, so their fields overlap.
              putUInt32LE (b, end + 3509, 0x06054b50); }, either },
        { "a 'P' now and then, and records, in the bytes after it", [] (juce::MemoryBlock& b) {
              const auto end = b.getSize();
              b.setSize (end + 70000, true);

              for (size_t at = end + 5; at < b.getSize(); at += 97)
                  static_cast<uint8_t*> (b.getData())[at] = 'P';

              putUInt32LE (b, end + 41, 0x06054b50);
              putUInt32LE (b, end + 40000, 0x06054b50); }, either },
        { "the directory offset pointing after the record", [&] (juce::MemoryBlock& b) {
              b.setSize (b.getSize() + 2000, true);
              // Offset 16 of the end record is where the central directory starts; here it points
              // 600 bytes past the record, into the zeros.
              putUInt32LE (b, recordAt + 16, (uint32_t) recordAt + 600); }, yes },
        { "an entry's data after the record", [&] (juce::MemoryBlock& b) {
              const auto end = b.getSize();
              const juce::MemoryBlock start (b.getData(), 200);
              b.append (start.getData(), start.getSize());
              b.setSize (b.getSize() + 3000, true);
              const auto directory = (size_t) readUInt32LE (static_cast<const uint8_t*> (b.getData()) + recordAt + 16);
              // Offset 42 of the first central header is its local header offset. It now points at
              // a copy of the archive's first 200 bytes placed after the record, so the part
              // opened must still reach that copy.
              putUInt32LE (b, directory + 42, (uint32_t) end); }, yes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock bytes (archive);
        c.make (bytes);
        const auto part = partToOpen (bytes);

        // The part opened never goes past the end of the file.
        EXPECT_LE (part, (juce::int64) bytes.getSize());
        if (c.shorter != either)
        {
            EXPECT_EQ (part < (juce::int64) bytes.getSize(), c.shorter == yes);
        }

        // The key check: the shortened part and the whole file must read as the same entries with
        // the same bytes.
        EXPECT_EQ (readByJuce (bytes.getData(), (size_t) part), readByJuce (bytes.getData(), bytes.getSize()));
    }

    // Damage of every kind in the directory, the record and the bytes after it.
    juce::Random random (31);
    // Signatures, small counts and offsets, and the all-ones value are written into the fields
    // most likely to mislead the search.
    const uint32_t values[] = { 0x06054b50, 0x02014b50, 0x04034b50, 0, 1, 22, 0xffffffff };

    int cut = 0;

    // Random is seeded with 31, so every run makes the same 1000 damaged files.
    for (int round = 0; round < 1000; ++round)
    {
        juce::MemoryBlock bytes (archive);
        // Up to 2999 zero bytes are added after the archive.
        bytes.setSize (archive.getSize() + (size_t) random.nextInt (3000), true);

        // Half the time, a cut-off start of the second archive is appended.
        if (random.nextBool())
            bytes.append (other.getData(), (size_t) random.nextInt ((int) other.getSize()));

        // Range {1, 5} gives 1 to 4 edits per round.
        for (int edit = random.nextInt ({ 1, 5 }); --edit >= 0;)
        {
            // Edits land anywhere from 300 bytes before the first archive's end up to the last
            // byte of the file.
            const auto at = archive.getSize() - 300 + (size_t) random.nextInt ((int) (bytes.getSize() - archive.getSize() + 300));
            // An offset within 40 bytes either side of the file's end, as a plausible but wrong
            // pointer.
            const auto near = (uint32_t) (bytes.getSize() - 40 + (size_t) random.nextInt (80));
            const auto value = random.nextBool() ? values[random.nextInt (7)]
                                                 : (random.nextBool() ? near : (uint32_t) random.nextInt ((int) bytes.getSize()));
            putUInt32LE (bytes, at, value);
        }

        SCOPED_TRACE (round);
        const auto part = partToOpen (bytes);
        ASSERT_LE (part, (juce::int64) bytes.getSize());
        // ASSERT stops at the first round whose part reads differently from the whole file.
        ASSERT_EQ (readByJuce (bytes.getData(), (size_t) part), readByJuce (bytes.getData(), bytes.getSize()));
        cut += part < (juce::int64) bytes.getSize() ? 1 : 0;
    }

    // Most rounds leave bytes out, so the comparison covers the parts opened.
    EXPECT_GT (cut, 500) << cut;
}

TEST (DamagedArchive, BankFileOpensEmptyAndDamagedWithTheFileUntouched)
{
    LineScope line (false);
    TempFolder temp;

    for (bool multi : { false, true })
    {
        SCOPED_TRACE (multi ? "multi" : "single");
        auto single = std::make_unique<TarqaDat>();
        auto multiBank = std::make_unique<MultiTarqaDat>();

        for (int s = 0; s < 4; ++s)
        {
            const auto patch = tarqaPatch (s, "Sound");
            single->setTarqaPatchData (s, patch.data(), (int) patch.size());
            multiBank->upperPart.setTarqaPatchData (s, patch.data(), (int) patch.size());
        }

        const auto file = temp / (multi ? "bank.tarqamulti" : "bank.tarqa");
        // The bank is written with its own saver, so the damage below hits a real bank file.
        ASSERT_TRUE (multi ? multiBank->saveToFile (file.getFullPathName()) : single->saveToFile (file.getFullPathName()));

        juce::MemoryBlock archive;
        ASSERT_TRUE (file.loadFileAsData (archive));
        const auto name = firstEntryName (archive);
        // Flips a byte 40 bytes into the first entry's data.
        damageFirstEntry (archive);
        ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

        BankDatBase* bank = multi ? (BankDatBase*) multiBank.get() : (BankDatBase*) single.get();
        // Loading the damaged file returns -1, marks the bank damaged and keeps none of its
        // patches.
        EXPECT_EQ (multi ? multiBank->load (file.getFullPathName()) : single->load (file.getFullPathName()), -1);
        EXPECT_TRUE (bank->isDamaged());
        // The damage text names the full path and the damaged entry.
        EXPECT_EQ (bank->getDamageText(), ZipIntegrity::damagedFileText (file.getFullPathName(), name));
        EXPECT_TRUE (bank->getDamageText().contains ("bank.tarqa"));
        EXPECT_EQ (multi ? multiBank->upperPart.countPatches() : single->countPatches(), 0);

        // A sound file read into the same bank clears the mark.
        ASSERT_TRUE (file.deleteFile());
        // With the file gone, load returns 0 and clears the damage mark.
        EXPECT_EQ (multi ? multiBank->load (file.getFullPathName()) : single->load (file.getFullPathName()), 0);
        EXPECT_FALSE (bank->isDamaged());
    }
}

TEST (DamagedArchive, DamagedBackupIsRefusedWholeAndSaysWhy)
{
    for (bool morda : { false, true })
    {
        SCOPED_TRACE (morda ? "Mordatrone" : "Tarqatrone");
        LineScope line (morda);
        TempFolder temp;
        auto image = std::make_unique<UnitBackupImage>();

        for (int s = 0; s < 128; ++s)
        {
            const auto patch = morda ? mordaPatch (s) : tarqaPatch (s, "Full");
            // Slots 0 to 127 of the first bank are filled, so the backup holds a full bank.
            morda ? image->banks[0].setMordaPatchData (s, patch.data(), (int) patch.size())
                  : image->banks[0].setTarqaPatchData (s, patch.data(), (int) patch.size());
        }

        image->favourites.ids = { 1, 2 };
        const auto file = temp / "unit.backup";
        ASSERT_TRUE (writeBackupArchive (*image, file.getFullPathName()));

        juce::MemoryBlock archive;
        ASSERT_TRUE (file.loadFileAsData (archive));
        const auto name = firstEntryName (archive);
        // The flip is made 100 bytes into the entry's data.
        damageFirstEntry (archive, 100);
        ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));

        auto readBack = std::make_unique<UnitBackupImage>();
        // The whole backup is refused; the checks below show no bank patches or favourites were
        // kept, while filePath still names the file.
        EXPECT_FALSE (readBack->load (file.getFullPathName()));
        EXPECT_EQ (readBack->damageText, ZipIntegrity::damagedFileText (file.getFullPathName(), name));
        EXPECT_EQ (readBack->banks[0].countPatches(), 0);
        EXPECT_TRUE (readBack->favourites.ids.empty());
        EXPECT_EQ (readBack->filePath, file.getFullPathName());

        // The next load of a sound file clears it.
        ASSERT_TRUE (writeBackupArchive (*image, file.getFullPathName()));
        // Loading a sound archive into the same image empties damageText.
        EXPECT_TRUE (readBack->load (file.getFullPathName()));
        EXPECT_TRUE (readBack->damageText.isEmpty());
    }
}

//==============================================================================
namespace
{
    // Parameterised by bank kind, so each ZIP-based bank kind runs the same test.
    class DamagedBankPane : public managertest::ManagerFixture,
                            public ::testing::WithParamInterface<managertest::Kind> {};
}

TEST_P (DamagedBankPane, IsReadOnlyWithTheDamageTextAndTheFileStaysAsItWas)
{
    using namespace managertest;
    const auto kind = GetParam();
    const LineScope line (false);
    const auto file = makeFullBankFile (kind, "damaged", 6);
    juce::MemoryBlock archive;
    ASSERT_TRUE (file.loadFileAsData (archive));
    const auto name = firstEntryName (archive);
    damageFirstEntry (archive);
    ASSERT_TRUE (file.replaceWithData (archive.getData(), archive.getSize()));
    // The damaged bytes are saved to show that no edit below writes to the file.
    const auto bytes = bytesOf (file);

    const auto pane = open (kind, file);
    ASSERT_GE (pane, 0);
    EXPECT_TRUE (manager->isPaneReadOnly (pane));
    // The read-only text is the archive damage text wrapped by BankEditTexts::damaged.
    const auto reason = BankEditTexts::damaged (ZipIntegrity::damagedFileText (file.getFullPathName(), name));
    EXPECT_EQ (manager->getPaneReadOnlyText (pane), reason);
    // Opening the pane reports the reason once.
    EXPECT_EQ (status.take(), said (reason));
    EXPECT_TRUE (manager->getPaneBank (pane)->isDamaged());

    manager->renamePatch (pane, 0, "X");
    manager->deletePatches (pane, slots ({ { 0, 2 } }));
    manager->sortPatches (pane, { 1, 0 });
    // The rename, the delete and the sort are each refused with the same reason.
    EXPECT_EQ (status.take(), said (reason, reason, reason));
    EXPECT_EQ (bytesOf (file), bytes);
}

// Only the Tarqatrone kinds, whose banks are ZIP archives; test names come from kindName.
INSTANTIATE_TEST_SUITE_P (ZipKinds, DamagedBankPane,
                          ::testing::Values (managertest::Kind::tarqaSingle, managertest::Kind::tarqaMulti),
                          [] (const auto& info) { return std::string (managertest::kindName (info.param)); });
