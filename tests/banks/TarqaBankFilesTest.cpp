/*
 * Tests the zip bank files of TarqaDat and MultiTarqaDat: writing slots into a builder or file and
 * reading them back, how entry names are built from the slot and the patch name, which entries the
 * readers take, and what load reports for missing or unreadable files. Helpers here fill slots
 * through the setters and read an in-memory archive through readZipEntries under an optional
 * folder prefix, while expectSameSlots, zipEntries and archiveOf come from the shared test
 * support. A single bank writes one entry per used slot plus list.xml; a multi bank writes U_, L_
 * and M_ entries per slot.
 */
#include "BankFileTestSupport.h"

#include "banks/model/ConstantTables.h"
#include "banks/files/ZipHelpers.h"

using namespace banktest;

namespace
{
    void putTarqa (TarqaDat& bank, int slot, const Bytes& bytes)
    {
        // The setter returns how many bytes it stored; comparing that with the size makes a patch
        // the bank shortens or refuses fail here rather than later in a slot comparison.
        ASSERT_EQ (bank.setTarqaPatchData (slot, bytes.data(), (int) bytes.size()), (int) bytes.size());
    }

    void putTarqaMulti (MultiTarqaDat& bank, int slot, const Bytes& bytes)
    {
        ASSERT_EQ (bank.setTarqaMultiData (slot, bytes.data(), (int) bytes.size()), (int) bytes.size());
    }

    /** A multi record with its name at byte 2. */
    Bytes tarqaMultiRecord (int seed, const char* name, int length = 128)
    {
        // The record starts as a patch with an empty name, then 17 bytes from offset 2 are cleared
        // so bytes left by tarqaPatch cannot trail a shorter name; the zero after the name comes
        // from that cleared field, so names given here stay under 17 bytes.
        auto bytes = tarqaPatch (seed, "", length);
        std::memset (bytes.data() + 2, 0, 17);
        std::memcpy (bytes.data() + 2, name, std::strlen (name));
        return bytes;
    }

    std::unique_ptr<TarqaDat> readSingle (const juce::MemoryBlock& archive, const juce::String& prefix = {})
    {
        auto bank = std::make_unique<TarqaDat>();
        // The stream is told not to copy the block, so the archive must outlive both the stream
        // and the ZipFile; both are locals that end before the function returns.
        juce::MemoryInputStream in (archive, false);
        juce::ZipFile zip (in);
        // A result of 0 is expected even from archives whose entries are partly skipped; the
        // prefix picks the folder inside the archive, an empty one meaning top-level names.
        EXPECT_EQ (bank->readZipEntries (zip, prefix), 0);
        return bank;
    }

    std::unique_ptr<MultiTarqaDat> readMulti (const juce::MemoryBlock& archive, const juce::String& prefix = {})
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        juce::MemoryInputStream in (archive, false);
        juce::ZipFile zip (in);
        EXPECT_EQ (bank->readZipEntries (zip, prefix), 0);
        return bank;
    }

    juce::StringArray namesOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
    {
        juce::StringArray names;

        for (auto& entry : entries)
            names.add (entry.first);

        return names;
    }
}

TEST (TarqaBankFiles, SingleBankRoundTripsThroughItsFile)
{
    LineScope line (false);
    TempFolder temp;
    auto bank = std::make_unique<TarqaDat>();
    juce::Random random (7);

    // Slots are visited with a random step of 1 to 3, leaving gaps; every slot divisible by 5 gets
    // a random length from 1 to 2786 bytes, the rest 2786, the longest patch the reader takes.
    for (int slot = 0; slot < 128; slot += 1 + random.nextInt (3))
        putTarqa (*bank, slot, tarqaPatch (slot, ("Patch " + std::to_string (slot)).c_str(),
                                           slot % 5 == 0 ? 1 + random.nextInt (2786) : 2786));

    const auto file = temp / "round.tarqa";
    ASSERT_TRUE (bank->saveToFile (file.getFullPathName()));

    auto loaded = std::make_unique<TarqaDat>();
    // Setting the flag before load checks that loading an ordinary saved file clears it rather
    // than keeping the old value.
    loaded->factoryFlag = 1;
    EXPECT_EQ (loaded->load (file.getFullPathName()), 0);
    EXPECT_EQ (loaded->path, file.getFullPathName());
    EXPECT_FALSE (loaded->isFactory());
    expectSameSlots (*bank, *loaded);
}

TEST (TarqaBankFiles, BankEntriesUnderAPrefixKeepToTheirFolder)
{
    auto first = std::make_unique<TarqaDat>();
    auto second = std::make_unique<TarqaDat>();
    putTarqa (*first, 3, tarqaPatch (1, "First"));
    putTarqa (*second, 3, tarqaPatch (2, "Second"));
    putTarqa (*second, 9, tarqaPatch (3, "Other"));

    juce::ZipFile::Builder builder;
    first->addZipEntries (builder, "A/");
    second->addZipEntries (builder, "B/");
    const auto archive = archiveOf (builder);

    // Entry names are two lowercase hex digits of the slot, the patch name and .patch, with
    // list.xml after each bank's patches; each bank's entries sit under the prefix given to
    // addZipEntries.
    EXPECT_EQ (namesOf (zipEntries (archive)),
               juce::StringArray ({ "A/03First.patch", "A/list.xml", "B/03Second.patch", "B/09Other.patch", "B/list.xml" }));

    expectSameSlots (*first, *readSingle (archive, "A/"));
    expectSameSlots (*second, *readSingle (archive, "B/"));
    EXPECT_EQ (readSingle (archive, "a/")->countPatches(), 0);   // the prefix is case-sensitive
}

TEST (TarqaBankFiles, OneSlotWritesItsPatchAndTheList)
{
    auto bank = std::make_unique<TarqaDat>();
    const auto patch = tarqaPatch (10, "Warm Pad");
    putTarqa (*bank, 10, patch);

    juce::ZipFile::Builder builder;
    bank->addZipEntries (builder, {});
    const auto entries = zipEntries (archiveOf (builder));

    ASSERT_EQ (namesOf (entries), juce::StringArray ({ "0aWarm Pad.patch", "list.xml" }));
    EXPECT_EQ (toBytes (entries[0].second), patch);

    const auto listText = entries[1].second.toString();
    // The list must start with an XML declaration, CRLF line endings and a blank line, so the raw
    // text is checked before parsing.
    EXPECT_TRUE (listText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<list>\r\n"));

    const auto list = juce::parseXML (listText);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getTagName(), "list");
    ASSERT_EQ (list->getNumChildElements(), 1);

    const auto* element = list->getChildElement (0);
    EXPECT_EQ (element->getTagName(), "patch");
    // Attribute order is fixed: name holds the entry name without .patch, then id holds the slot
    // in decimal, so slot 10 gives "0aWarm Pad" and "10".
    EXPECT_EQ (element->getAttributeName (0), "name");
    EXPECT_EQ (element->getAttributeValue (0), "0aWarm Pad");
    EXPECT_EQ (element->getAttributeName (1), "id");
    EXPECT_EQ (element->getAttributeValue (1), "10");
}

TEST (TarqaBankFiles, EmptyBankWritesOnlyAnEmptyList)
{
    LineScope line (false);
    TempFolder temp;
    auto bank = std::make_unique<TarqaDat>();
    const auto file = temp / "empty.tarqa";
    ASSERT_TRUE (bank->saveToFile (file.getFullPathName()));

    juce::MemoryBlock archive;
    file.loadFileAsData (archive);
    const auto entries = zipEntries (archive);
    // An empty bank still writes list.xml, which parses to a list element with no children;
    // loading that file gives a bank with no patches.
    ASSERT_EQ (namesOf (entries), juce::StringArray ({ "list.xml" }));

    const auto list = juce::parseXML (entries[0].second.toString());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getTagName(), "list");
    EXPECT_EQ (list->getNumChildElements(), 0);

    auto loaded = std::make_unique<TarqaDat>();
    EXPECT_EQ (loaded->load (file.getFullPathName()), 0);
    EXPECT_EQ (loaded->countPatches(), 0);
}

TEST (TarqaBankFiles, EntryNamesCarryNoPathCharacters)
{
    auto bank = std::make_unique<TarqaDat>();
    // The name field starts at byte 5, as the unterminated case below also uses, so byte 8 is its
    // fourth character.
    auto patch = tarqaPatch (4, "../x\\y:z");
    patch[8] = 0x01;   // a control character in place of the 'x' 
    putTarqa (*bank, 4, patch);

    // A name without its terminating zero stops after 16 characters.
    auto unterminated = tarqaPatch (5, "");
    std::memset (unterminated.data() + 5, 'Q', 40);
    putTarqa (*bank, 5, unterminated);

    juce::ZipFile::Builder builder;
    bank->addZipEntries (builder, {});
    const auto archive = archiveOf (builder);

    // Traced: each '.' is kept while '/', the control character, the backslash and ':' each become
    // '_', giving "..___y_z"; forty 'Q's from byte 5 yield 16, the longest name; the read-back
    // still matches because the reader takes the slot from the first two characters.
    EXPECT_EQ (namesOf (zipEntries (archive)),
               juce::StringArray ({ "04..___y_z.patch", "05QQQQQQQQQQQQQQQQ.patch", "list.xml" }));
    expectSameSlots (*bank, *readSingle (archive));
}

TEST (TarqaBankFiles, ReaderTakesOnlyEntriesThatNameASlotAndFit)
{
    const auto p1 = tarqaPatch (1, "a", 50), p2 = tarqaPatch (2, "b", 100), p3 = tarqaPatch (3, "c", 2787),
               p4 = tarqaPatch (4, "d", 60), p5 = tarqaPatch (5, "e", 70), p6 = tarqaPatch (6, "f", 2786),
               p7 = tarqaPatch (7, "g", 80);

    juce::ZipFile::Builder builder;
    // Traced: 7f is slot 127; 80 is past the last slot and g1 is not hex, so both are dropped; 05
    // holds 2787 bytes, one more than fits, so slot 5 stays empty; both 07 entries land and the
    // later one stays; "1" is too short to name a slot.
    addZipEntry ({}, "7fLast.patch", 50, builder, p1.data());
    addZipEntry ({}, "80Beyond.patch", 100, builder, p2.data());
    addZipEntry ({}, "g1NotHex.patch", 100, builder, p2.data());
    addZipEntry ({}, "05TooLong.patch", 2787, builder, p3.data());
    addZipEntry ({}, "06Fits.patch", 100, builder, p2.data());
    addZipEntry ({}, "07First.patch", 60, builder, p4.data());
    addZipEntry ({}, "07Second.patch", 70, builder, p5.data());
    addZipEntry ({}, "0c/../../outside", 80, builder, p7.data());
    addZipEntry ({}, "1", 80, builder, p7.data());
    addZipEntry ({}, "0dEmpty.patch", 0, builder, nullptr);
    addZipTextEntry (builder, {}, "list.xml", "<list/>");
    // Level 9 deflates this entry, so the reader is shown to take compressed entries as well as
    // the stored ones addZipEntry writes.
    builder.addEntry (new juce::MemoryInputStream (p6.data(), p6.size(), true), 9, "0eDeflated.patch", juce::Time());
    const auto bank = readSingle (archiveOf (builder));

    EXPECT_EQ (slotBytes (bank->tarqaSlots[127]), p1);
    EXPECT_EQ (slotBytes (bank->tarqaSlots[5]), Bytes());
    EXPECT_EQ (slotBytes (bank->tarqaSlots[6]), p2);
    EXPECT_EQ (slotBytes (bank->tarqaSlots[7]), p5);            // the later entry wins
    EXPECT_EQ (slotBytes (bank->tarqaSlots[12]), p7);           // the name picks a slot, nothing more
    EXPECT_EQ (bank->tarqaSlots[13].used, 0);                   // empty entry: no patch
    EXPECT_EQ (slotBytes (bank->tarqaSlots[14]), p6);
    // Five slots hold patches: 127, 6, 7, 12 and 14.
    EXPECT_EQ (bank->countPatches(), 5);
}

TEST (TarqaBankFiles, EntryNamesThatAreNotUtf8OnlyPickASlot)
{
    const auto p1 = tarqaPatch (1, "a", 40), p2 = tarqaPatch (2, "b", 50);

    juce::ZipFile::Builder builder;
    addZipEntry ({}, "0bQQ.patch", 40, builder, p1.data());
    addZipEntry ({}, "QQ0c.patch", 50, builder, p2.data());
    addZipEntry ({}, "0dQ", 50, builder, p2.data());
    auto archive = toBytes (archiveOf (builder));

    // Replace the placeholders with broken UTF-8 (a cut-off four-byte form)
    // in the local headers and the directory alike.
    for (size_t i = 0; i + 1 < archive.size(); ++i)
        if (archive[i] == 'Q' && archive[i + 1] == 'Q')
            archive[i] = 0xf0, archive[i + 1] = 0x9f;

    // The byte after "0d" becomes a lone lead byte, leaving a name whose only readable part is the
    // slot; "QQ0c" now starts with non-hex bytes and picks no slot, which is why only two patches
    // load.
    for (size_t i = 0; i + 2 < archive.size(); ++i)
        if (archive[i] == '0' && archive[i + 1] == 'd' && archive[i + 2] == 'Q')
            archive[i + 2] = 0xf0;

    const auto bank = readSingle (juce::MemoryBlock (archive.data(), archive.size()));
    EXPECT_EQ (slotBytes (bank->tarqaSlots[11]), p1);
    EXPECT_EQ (slotBytes (bank->tarqaSlots[13]), p2);
    EXPECT_EQ (bank->countPatches(), 2);
}

TEST (TarqaBankFiles, MultiBankRoundTripsWithAnIncompleteMulti)
{
    LineScope line (false);
    TempFolder temp;
    auto bank = std::make_unique<MultiTarqaDat>();

    // Four slots get all three parts, the lower ones 1000 + slot bytes long so their lengths
    // differ from the upper ones.
    for (int slot : { 0, 1, 64, 127 })
    {
        putTarqa (bank->upperPart, slot, tarqaPatch (slot, "Upper"));
        putTarqa (bank->lowerPart, slot, tarqaPatch (slot + 500, "Lower", 1000 + slot));
        putTarqaMulti (*bank, slot, tarqaMultiRecord (slot + 1000, ("Multi" + std::to_string (slot)).c_str()));
    }

    // Multi 20 lacks its lower part; 30 has only a lower part.
    putTarqa (bank->upperPart, 20, tarqaPatch (20, "OnlyUpper"));
    putTarqaMulti (*bank, 20, tarqaMultiRecord (21, "Half"));
    putTarqa (bank->lowerPart, 30, tarqaPatch (30, "OnlyLower"));

    const auto file = temp / "round.tarqamulti";
    ASSERT_TRUE (bank->saveToFile (file.getFullPathName()));

    juce::MemoryBlock archive;
    file.loadFileAsData (archive);
    const auto names = namesOf (zipEntries (archive));
    // Four full slots give three entries each, slot 20 gives U and M, slot 30 gives only L, and no
    // list.xml is written for a multi bank, so 15 names.
    EXPECT_EQ (names.size(), 4 * 3 + 2 + 1);
    // Entries go by slot, and within a slot in the order U, L, M, the slot as two hex digits: 20
    // is 14 and 30 is 1e.
    EXPECT_EQ (names[0], "U_00Upper.patch");
    EXPECT_EQ (names[1], "L_00Lower.patch");
    EXPECT_EQ (names[2], "M_00Multi0.patch");
    EXPECT_TRUE (names.contains ("U_14OnlyUpper.patch"));
    EXPECT_TRUE (names.contains ("M_14Half.patch"));
    EXPECT_FALSE (names.contains ("L_14"));
    EXPECT_TRUE (names.contains ("L_1eOnlyLower.patch"));

    auto loaded = std::make_unique<MultiTarqaDat>();
    EXPECT_EQ (loaded->load (file.getFullPathName()), 0);
    expectSameMultis (*bank, *loaded);
    // Slot 20 had no lower part and still has none after the round trip.
    EXPECT_EQ (loaded->lowerPart.tarqaSlots[20].used, 0);
}

TEST (TarqaBankFiles, MultiReaderTakesKindsThatFit)
{
    const auto upper = tarqaPatch (1, "u"), lower = tarqaPatch (2, "l", 300), tooLong = tarqaPatch (3, "x", 2787);
    const auto record = tarqaMultiRecord (4, "m"), longRecord = tarqaMultiRecord (5, "m", 129), zero = Bytes (1);

    juce::ZipFile::Builder builder;
    // Traced: slot 5 takes all three kinds; U_06 at 2787 bytes and M_06 at 129 bytes are over the
    // limit for their kind, a multi record fitting at 128; X_ is no kind and 80 no slot; the empty
    // U_08y, later than U_08x, empties that slot, and an empty M_09 leaves no record.
    addZipEntry ({}, "U_05a.patch", (int) upper.size(), builder, upper.data());
    addZipEntry ({}, "L_05b.patch", (int) lower.size(), builder, lower.data());
    addZipEntry ({}, "M_05c.patch", (int) record.size(), builder, record.data());
    addZipEntry ({}, "U_06x.patch", (int) tooLong.size(), builder, tooLong.data());
    addZipEntry ({}, "M_06x.patch", (int) longRecord.size(), builder, longRecord.data());
    addZipEntry ({}, "X_07x.patch", (int) upper.size(), builder, upper.data());
    addZipEntry ({}, "U_80x.patch", (int) upper.size(), builder, upper.data());
    addZipEntry ({}, "U_08x.patch", (int) upper.size(), builder, upper.data());
    addZipEntry ({}, "U_08y.patch", 0, builder, nullptr);   // a later empty entry empties the part
    addZipEntry ({}, "M_09x.patch", 0, builder, nullptr);
    const auto bank = readMulti (archiveOf (builder));

    EXPECT_EQ (slotBytes (bank->upperPart.tarqaSlots[5]), upper);
    EXPECT_EQ (slotBytes (bank->lowerPart.tarqaSlots[5]), lower);
    EXPECT_EQ (slotBytes (bank->tarqaMultiSlots[5]), record);
    EXPECT_EQ (bank->upperPart.tarqaSlots[6].used, 0);
    EXPECT_EQ (bank->tarqaMultiSlots[6].used, 0);
    EXPECT_EQ (bank->upperPart.tarqaSlots[7].used, 0);
    EXPECT_EQ (bank->upperPart.tarqaSlots[8].used, 0);
    EXPECT_EQ (bank->tarqaMultiSlots[9].used, 0);
    // Only the upper and lower patches of slot 5 remain.
    EXPECT_EQ (bank->upperPart.countPatches() + bank->lowerPart.countPatches(), 2);
}

TEST (TarqaBankFiles, ZipHelpersStoreEntriesAsGiven)
{
    const Bytes data { 1, 2, 3, 4, 5 };
    juce::ZipFile::Builder builder;
    addZipEntry ("P/", "bytes", 5, builder, data.data());
    addZipTextEntry (builder, "P/", "text", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
    // An empty text adds no entry, as the name list shows; other text is stored as its UTF-8
    // bytes.
    addZipTextEntry (builder, "P/", "none", {});
    const auto archive = archiveOf (builder);
    const auto entries = zipEntries (archive);

    ASSERT_EQ (namesOf (entries), juce::StringArray ({ "P/bytes", "P/text" }));
    EXPECT_EQ (toBytes (entries[0].second), data);
    EXPECT_EQ (toBytes (entries[1].second), Bytes ({ 0xc3, 0xa9, 't', 0xc3, 0xa9 }));

    // Stored, not deflated: the entry's bytes appear as they are in the archive.
    const auto bytes = toBytes (archive);
    EXPECT_NE (std::search (bytes.begin(), bytes.end(), data.begin(), data.end()), bytes.end());
}

TEST (TarqaBankFiles, LoadTellsAMissingFileFromAnUnreadableOne)
{
    LineScope line (false);
    TempFolder temp;
    auto bank = std::make_unique<TarqaDat>();
    putTarqa (*bank, 1, tarqaPatch (1, "Gone"));

    // A missing file is not an error: load returns 0, empties the bank and still takes the path,
    // so a new bank can be saved there.
    EXPECT_EQ (bank->load ((temp / "new.tarqa").getFullPathName()), 0);   // a new bank
    EXPECT_EQ (bank->countPatches(), 0);
    EXPECT_EQ (bank->path, (temp / "new.tarqa").getFullPathName());

    const auto notZip = temp / "text.tarqa";
    notZip.replaceWithText ("not a bank");
    putTarqa (*bank, 1, tarqaPatch (1, "Gone"));
    // A file that is not a zip returns -1, yet the bank is emptied and the path set just as with a
    // missing file.
    EXPECT_EQ (bank->load (notZip.getFullPathName()), -1);
    EXPECT_EQ (bank->countPatches(), 0);
    EXPECT_EQ (bank->path, notZip.getFullPathName());

    auto multi = std::make_unique<MultiTarqaDat>();
    EXPECT_EQ (multi->load (notZip.getFullPathName()), -1);
    EXPECT_EQ (multi->load ((temp / "new.tarqamulti").getFullPathName()), 0);
    // A folder is refused like an unreadable file, not treated as a missing one.
    EXPECT_EQ (multi->load (temp.folder.getFullPathName()), -1);
}

TEST (TarqaBankFiles, FactoryFlagFollowsTheFileDigest)
{
    LineScope line (false);
    TempFolder temp;
    const FactoryFileRecord* factoryBank = nullptr;

    // The loop keeps overwriting factoryBank, so the last built-in record that has data, is not an
    // INIT bank and ends in .tarqa is used.
    for (auto& record : g_tarqaFactoryBanks)
        if (record.data != nullptr && record.size > 0 && ! record.fileName.contains ("INIT")
            && record.fileName.endsWith (".tarqa"))
            factoryBank = &record;

    ASSERT_NE (factoryBank, nullptr) << "no factory bank built in";

    const auto original = temp / "factory.tarqa";
    original.replaceWithData (factoryBank->data, (size_t) factoryBank->size);

    auto bank = std::make_unique<TarqaDat>();
    ASSERT_EQ (bank->load (original.getFullPathName()), 0);
    // The factory bytes as built in make isFactory true, while the same slots written by
    // saveToFile give a file that is not recognised as one.
    EXPECT_TRUE (bank->isFactory());
    EXPECT_GT (bank->countPatches(), 0);

    const auto copy = temp / "copy.tarqa";
    ASSERT_TRUE (bank->saveToFile (copy.getFullPathName()));
    auto reloaded = std::make_unique<TarqaDat>();
    ASSERT_EQ (reloaded->load (copy.getFullPathName()), 0);
    EXPECT_FALSE (reloaded->isFactory());
    expectSameSlots (*bank, *reloaded);

    // A reused bank object does not stay a factory bank.
    ASSERT_EQ (bank->load (copy.getFullPathName()), 0);
    EXPECT_FALSE (bank->isFactory());
}
