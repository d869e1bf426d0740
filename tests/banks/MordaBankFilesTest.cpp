/*
 * Tests reading and writing of Mordatrone bank files for single and multi banks, and the splitting
 * of a stored record into patch bytes and an extension block. Helpers fill banks through their
 * setters, serialize them into memory with writeMordaBank and parse byte vectors back with
 * readMordaBank. RawFile assembles a file field by field, so parameterized cases can damage one
 * field at a time and check what still loads. The header is a 16-byte zero-padded tag, a version
 * int32 at 16, a flag byte at 20, an entry count at 21 and a data base at 25, with the index
 * starting at 29. All integers are little-endian. Single entries hold slot, offset and length;
 * multi entries hold a slot and three offset and length pairs for the multi, upper and lower
 * parts, and every offset counts from the data base.
 */
#include "BankFileTestSupport.h"

#include "banks/files/MordaBankImage.h"

#include <functional>
#include <limits>

using namespace banktest;

namespace
{
    // Used to push offsets, lengths and counts to the edge of signed 32-bit overflow.
    constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

    // Fails the test unless the setter reports that it took every byte, so later checks never run
    // on a partly stored slot.
    void putMorda (TarqaDat& bank, int slot, const Bytes& bytes)
    {
        ASSERT_EQ (bank.setMordaPatchData (slot, bytes.data(), (int) bytes.size()), (int) bytes.size());
    }

    void putMordaMulti (MultiTarqaDat& bank, int slot, const Bytes& bytes)
    {
        ASSERT_EQ (bank.setMordaMultiData (slot, bytes.data(), (int) bytes.size()), (int) bytes.size());
    }

    // The setter must return the block length, which is the extra bytes plus the 12-byte block
    // header.
    void putExtension (TarqaDat& bank, int slot, const PatchExtension& extension)
    {
        ASSERT_EQ (bank.setPatchExtension (slot, &extension), extension.blockLength);
    }

    // Reads low byte first; for example the bytes 1D 06 00 00 give 1565. The caller must keep
    // offset + 4 within the vector.
    int32_t int32At (const Bytes& bytes, size_t offset)
    {
        return (int32_t) ((uint32_t) bytes[offset] | ((uint32_t) bytes[offset + 1] << 8)
                          | ((uint32_t) bytes[offset + 2] << 16) | ((uint32_t) bytes[offset + 3] << 24));
    }

    // Writes low byte first to match int32At; for example 1565 becomes 1D 06 00 00.
    void appendInt32 (Bytes& out, int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((uint8_t) ((uint32_t) value >> (8 * i)));
    }

    template <class Bank>
    Bytes written (Bank& bank)
    {
        // The stream lives in an inner scope so its destructor settles the block's final size
        // before the block is copied out.
        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream out (block, false);
            // Every bank written here is expected to serialize without error, so 0 is the only
            // accepted result.
            EXPECT_EQ (bank.writeMordaBank (out), 0);
        }
        return toBytes (block);
    }

    template <class Bank>
    int readInto (Bank& bank, const Bytes& file)
    {
        // The stream does not copy the bytes; it reads straight from the caller's vector, which
        // outlives the call.
        juce::MemoryInputStream in (file.data(), file.size(), false);
        return bank.readMordaBank (in);
    }

    /** A Mordatrone bank file assembled field by field, so tests can damage any field. */
    struct RawFile
    {
        std::string tag = "MORDASINGLEBANK";
        int32_t version = 0;
        uint8_t flag = 0;
        std::optional<int32_t> count;      // default: the number of entries
        std::optional<int32_t> dataBase;   // default: right after the index
        // Each entry is a list of int32 fields, three for a single entry and seven for a multi
        // entry, written as given with no checks, so a test can store any value.
        std::vector<std::vector<int32_t>> entries;
        Bytes data;

        Bytes build() const
        {
            // The tag area starts as 16 zero bytes; a shorter tag keeps zero padding, while a
            // 16-character tag such as "MORDASINGLEBANKS" leaves no terminating zero.
            Bytes out (16, 0);
            std::memcpy (out.data(), tag.data(), juce::jmin ((size_t) 16, tag.size()));
            appendInt32 (out, version);
            out.push_back (flag);
            appendInt32 (out, count.value_or ((int32_t) entries.size()));

            size_t indexBytes = 0;

            for (auto& entry : entries)
                indexBytes += entry.size() * 4;

            // 29 is the fixed header size, 16 + 4 + 1 + 4 + 4; for example three single entries
            // give 29 + 36 = 65.
            appendInt32 (out, dataBase.value_or ((int32_t) (29 + indexBytes)));

            for (auto& entry : entries)
                for (auto field : entry)
                    appendInt32 (out, field);

            // Entry offsets count from here, so an entry with offset 0 points at the first byte
            // appended.
            out.insert (out.end(), data.begin(), data.end());
            return out;
        }
    };

    /** Three single patches of 300 bytes in slots 1, 2 and 3. */
    RawFile threePatches()
    {
        RawFile file;

        for (int i = 0; i < 3; ++i)
        {
            const auto patch = mordaPatch (i + 1, 300);
            // Offsets come out as 0, 300 and 600, and each seed equals its slot, so a loaded slot
            // s must hold mordaPatch (s, 300).
            file.entries.push_back ({ i + 1, (int32_t) file.data.size(), 300 });
            file.data.insert (file.data.end(), patch.begin(), patch.end());
        }

        return file;
    }

    /** Two complete multis in slots 4 and 5, each 64 + 300 + 200 bytes. */
    RawFile twoMultis()
    {
        RawFile file;
        file.tag = "MORDAMULTIBANK";

        for (int i = 0; i < 2; ++i)
        {
            const auto multi = mordaPatch (10 + i, 64), upper = mordaPatch (20 + i, 300), lower = mordaPatch (30 + i, 200);
            const auto start = (int32_t) file.data.size();
            // Upper starts 64 bytes and lower 364 bytes after the multi; the second multi starts
            // at 564, just after the first multi's 564 bytes.
            file.entries.push_back ({ 4 + i, start, 64, start + 64, 300, start + 364, 200 });

            for (auto* piece : { &multi, &upper, &lower })
                file.data.insert (file.data.end(), piece->begin(), piece->end());
        }

        return file;
    }

    std::vector<int> usedSlots (const TarqaDat& bank)
    {
        std::vector<int> slots;

        // Scans all 128 slots; a nonzero used field marks a slot as taken.
        for (int s = 0; s < 128; ++s)
            if (bank.mordaSlots[s].used != 0)
                slots.push_back (s);

        return slots;
    }

    std::vector<int> usedMultis (const MultiTarqaDat& bank)
    {
        std::vector<int> slots;

        for (int s = 0; s < 128; ++s)
            if (bank.mordaMultiSlots[s].used != 0)
                slots.push_back (s);

        return slots;
    }
}

//==============================================================================
TEST (MordaBankFiles, FullSingleBankHasTheDocumentedLayout)
{
    auto bank = std::make_unique<TarqaDat>();
    // Expected back as the flag byte at offset 20.
    bank->factoryFlag = 1;

    for (int s = 0; s < 128; ++s)
        putMorda (*bank, s, mordaPatch (s));

    const auto file = written (*bank);
    // 29 + 128 x 12 = 1565 bytes of header and index, plus 128 x 5120 = 655360 bytes of patch
    // data, give 656925.
    ASSERT_EQ (file.size(), 656925u);
    EXPECT_EQ (std::string ((const char*) file.data(), 16), std::string ("MORDASINGLEBANK\0", 16));
    EXPECT_EQ (int32At (file, 16), 0);
    EXPECT_EQ (file[20], 1);
    EXPECT_EQ (int32At (file, 21), 128);
    EXPECT_EQ (int32At (file, 25), 1565);

    for (int s = 0; s < 128; ++s)
    {
        // Entry s sits at 29 + 12s, and its offset s x 5120 counts from the data base at 1565.
        const auto entry = 29 + (size_t) s * 12;
        ASSERT_EQ (int32At (file, entry), s);
        ASSERT_EQ (int32At (file, entry + 4), s * 5120);
        ASSERT_EQ (int32At (file, entry + 8), 5120);
        ASSERT_EQ (Bytes (file.begin() + 1565 + s * 5120, file.begin() + 1565 + (s + 1) * 5120), slotBytes (bank->mordaSlots[s]));
    }
}

TEST (MordaBankFiles, FullMultiBankHasTheDocumentedLayout)
{
    auto bank = std::make_unique<MultiTarqaDat>();

    for (int s = 0; s < 128; ++s)
    {
        putMordaMulti (*bank, s, mordaPatch (s, 256));
        putMorda (bank->upperPart, s, mordaPatch (s + 200));
        putMorda (bank->lowerPart, s, mordaPatch (s + 400));
    }

    const auto file = written (*bank);
    // Each multi entry takes 28 bytes, so the data base is 29 + 128 x 28 = 3613.
    ASSERT_EQ (file.size(), 3613u + 128u * (256 + 5120 + 5120));
    EXPECT_EQ (std::string ((const char*) file.data(), 16), std::string ("MORDAMULTIBANK\0\0", 16));
    EXPECT_EQ (int32At (file, 21), 128);
    EXPECT_EQ (int32At (file, 25), 3613);

    std::vector<int32_t> first;

    for (size_t f = 0; f < 7; ++f)
        first.push_back (int32At (file, 29 + f * 4));

    // Slot 0's entry: multi at 0 with 256 bytes, upper at 256 with 5120, lower at 256 + 5120 =
    // 5376 with 5120.
    EXPECT_EQ (first, std::vector<int32_t> ({ 0, 0, 256, 256, 5120, 5376, 5120 }));
    EXPECT_EQ (Bytes (file.begin() + 3613, file.begin() + 3613 + 256), slotBytes (bank->mordaMultiSlots[0]));
    EXPECT_EQ (Bytes (file.begin() + 3613 + 256, file.begin() + 3613 + 5376), slotBytes (bank->upperPart.mordaSlots[0]));
    EXPECT_EQ (Bytes (file.begin() + 3613 + 5376, file.begin() + 3613 + 10496), slotBytes (bank->lowerPart.mordaSlots[0]));
}

TEST (MordaBankFiles, EmptyBanksAreABareHeader)
{
    auto single = std::make_unique<TarqaDat>();
    auto multi = std::make_unique<MultiTarqaDat>();
    const auto singleFile = written (*single);
    const auto multiFile = written (*multi);

    // An empty bank writes count 0 and a data base of 29, which points just past the header since
    // there is no index, and such a file reads back with result 0.
    ASSERT_EQ (singleFile.size(), 29u);
    ASSERT_EQ (multiFile.size(), 29u);
    EXPECT_EQ (int32At (singleFile, 21), 0);
    EXPECT_EQ (int32At (singleFile, 25), 29);
    EXPECT_EQ (int32At (multiFile, 25), 29);
    EXPECT_EQ (readInto (*single, singleFile), 0);
    EXPECT_EQ (readInto (*multi, multiFile), 0);
}

TEST (MordaBankFiles, ExtensionBlockFollowsAFullPatch)
{
    auto bank = std::make_unique<TarqaDat>();
    putMorda (*bank, 7, mordaPatch (7));
    putExtension (*bank, 7, makeExtension (7, 6048));

    // The record is the 5120 patch bytes followed by the block, whose first word at 5120 is its
    // length: 6048 extra bytes plus 12 header bytes make 6060, and 5120 + 6060 = 11180.
    const auto record = bank->getMordaRecord (7);
    ASSERT_EQ (record.size(), 11180u);
    EXPECT_EQ (int32At (record, 5120), 6060);
    EXPECT_EQ (Bytes (record.begin(), record.begin() + 5120), slotBytes (bank->mordaSlots[7]));

    // A block after a shorter patch would be read back as patch bytes, so it is left out.
    putMorda (*bank, 8, mordaPatch (8, 300));
    putExtension (*bank, 8, makeExtension (8, 100));
    EXPECT_EQ (bank->getMordaRecord (8).size(), 300u);

    // An empty slot and any index outside 0 to 127 give an empty record.
    EXPECT_TRUE (bank->getMordaRecord (9).empty());
    EXPECT_TRUE (bank->getMordaRecord (128).empty());
    EXPECT_TRUE (bank->getMordaRecord (-1).empty());

    auto loaded = std::make_unique<TarqaDat>();
    // The round trip restores the block of slot 7, with its header words and extra bytes, and the
    // shorter patch of slot 8 without any block.
    ASSERT_EQ (readInto (*loaded, written (*bank)), 0);
    EXPECT_EQ (slotBytes (loaded->mordaSlots[7]), slotBytes (bank->mordaSlots[7]));
    ASSERT_TRUE (loaded->extensions[7].isPresent());
    EXPECT_EQ (loaded->extensions[7].blockLength, 6060u);
    EXPECT_EQ (loaded->extensions[7].word1, bank->extensions[7].word1);
    EXPECT_EQ (loaded->extensions[7].word2, bank->extensions[7].word2);
    EXPECT_EQ (extensionBytes (loaded->extensions[7]), extensionBytes (bank->extensions[7]));
    EXPECT_EQ (slotBytes (loaded->mordaSlots[8]), slotBytes (bank->mordaSlots[8]));
    EXPECT_FALSE (loaded->extensions[8].isPresent());
}

//==============================================================================
struct RecordCase
{
    const char* name;
    int totalBytes;
    int64_t headerWord;          // written at 5120 when the record is longer than 12 bytes beyond it; -1: leave random
    int expectedLength;          // 0: slot empty
    uint32_t expectedBlockLength; // 0: no extension
};

// Lets gtest print the case name instead of a raw byte dump.
void PrintTo (const RecordCase& c, std::ostream* os)  { *os << c.name; }

class MordaRecordSplit : public ::testing::TestWithParam<RecordCase> {};

TEST_P (MordaRecordSplit, SplitsAtThePatchLength)
{
    const auto& c = GetParam();
    // The record length also serves as the seed, so each case gets its own bytes.
    auto record = mordaPatch (c.totalBytes, c.totalBytes);

    // Writes the header word low byte first at 5120; with -1 the bytes stay as mordaPatch made
    // them. For 0xffffffff the cast through uint64_t writes four 0xff bytes.
    if (c.headerWord >= 0)
        for (int i = 0; i < 4; ++i)
            record[(size_t) (5120 + i)] = (uint8_t) ((uint64_t) c.headerWord >> (8 * i));

    MordaPatchSlot slot;
    PatchExtension extension = makeExtension (99, 40);   // an earlier block is always dropped
    extension.word1 = 77;
    juce::MemoryInputStream in (record.data(), record.size(), false);
    // A preloaded block with word1 set shows whether the reader replaces or keeps the earlier
    // block.
    EXPECT_EQ (readMordaRecord (in, slot, extension), 0);

    EXPECT_EQ (slot.used != 0, c.expectedLength > 0);

    if (c.expectedLength > 0)
    {
        // A record of 5120 bytes or fewer is all patch; a longer one gives its first 5120 bytes to
        // the patch.
        EXPECT_EQ (slotBytes (slot), Bytes (record.begin(), record.begin() + c.expectedLength));
    }

    EXPECT_EQ (extension.isPresent(), c.expectedBlockLength > 0);

    if (c.expectedBlockLength > 0)
    {
        EXPECT_EQ (extension.blockLength, c.expectedBlockLength);
        EXPECT_EQ (extension.extraLength, c.expectedBlockLength - 12);
        // The extra bytes are everything after the 12-byte block header, from 5132 to the record
        // end.
        EXPECT_EQ (extensionBytes (extension), Bytes (record.begin() + 5132, record.end()));
    }
    else
    {
        EXPECT_EQ (extension.word1, 77u);   // header words stay as they were
    }
}

// A block is kept only when the header word equals the bytes after 5120 and exceeds 12: 5133 with
// 13 gives one extra byte, while 6000, 6061 or 0xffffffff against 6060 available keep the patch
// alone. 5130 ends inside the header and 5132 holds only the header.
INSTANTIATE_TEST_SUITE_P (Records, MordaRecordSplit, ::testing::Values (
    RecordCase { "Empty", 0, -1, 0, 0 },
    RecordCase { "Short", 100, -1, 100, 0 },
    RecordCase { "Patch", 5120, -1, 5120, 0 },
    RecordCase { "TenBytesOver", 5130, -1, 5120, 0 },
    RecordCase { "HeaderOnly", 5132, 12, 5120, 0 },
    RecordCase { "SmallestBlock", 5133, 13, 5120, 13 },
    RecordCase { "Block6060", 11180, 6060, 5120, 6060 },
    RecordCase { "HeaderSays6000", 11180, 6000, 5120, 0 },
    RecordCase { "HeaderSaysMore", 11180, 6061, 5120, 0 },
    RecordCase { "HeaderHuge", 11180, 0xffffffff, 5120, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// A block has no bound of its own: any that a bank file can hold is kept.
// Only a record longer than any bank file keeps its patch but not its block.
TEST (MordaBankFiles, EveryBlockABankFileCanHoldIsKept)
{
    using namespace MordaBankFormat;

    // Totals tested: a block one byte over 1 MiB plus its header, a record exactly
    // maxMultiBankBytes long, and one byte more.
    for (const auto total : { (juce::int64) 5120 + 12 + (1 << 20) + 1, maxMultiBankBytes, maxMultiBankBytes + 1 })
    {
        SCOPED_TRACE (total);
        auto record = mordaPatch (1, (int) total);
        // The header word claims the whole rest of the record as the block, so it always matches
        // what is there.
        const auto block = (uint32_t) (total - 5120);

        for (int i = 0; i < 4; ++i)
            record[(size_t) (5120 + i)] = (uint8_t) (block >> (8 * i));

        MordaPatchSlot slot;
        PatchExtension extension;
        juce::MemoryInputStream in (record.data(), record.size(), false);
        // The result is not checked; only the slot and the extension are.
        readMordaRecord (in, slot, extension);
        EXPECT_EQ (slotBytes (slot), Bytes (record.begin(), record.begin() + 5120));

        if (total > maxMultiBankBytes)
        {
            EXPECT_FALSE (extension.isPresent());
            continue;
        }

        ASSERT_TRUE (extension.isPresent());
        EXPECT_EQ (extension.blockLength, block);
        EXPECT_EQ (Bytes (extension.extra.get(), extension.extra.get() + extension.extraLength),
                   Bytes (record.begin() + 5132, record.end()));
    }
}

//==============================================================================
TEST (MordaBankFiles, SingleBankRoundTripsThroughItsFile)
{
    LineScope line (true);
    TempFolder temp;
    auto bank = std::make_unique<TarqaDat>();
    bank->factoryFlag = 1;
    juce::Random random (3);

    // The fixed seed 3 makes the slot pattern repeatable; each step skips 0 to 3 slots.
    for (int s = 0; s < 128; s += 1 + random.nextInt (4))
    {
        // Slots divisible by 7 get 64 to 5063 bytes, all others a full 5120-byte patch.
        putMorda (*bank, s, mordaPatch (s, s % 7 == 0 ? 64 + random.nextInt (5000) : 5120));

        // Blocks go only on full patches, since a block after a shorter patch is not written to
        // the file.
        if (s % 3 == 0 && bank->mordaSlots[s].length == 5120)
            putExtension (*bank, s, makeExtension (s, 1 + (uint32_t) random.nextInt (7000)));
    }

    const auto file = temp / "round.Mordatrone";
    ASSERT_TRUE (bank->saveToFile (file.getFullPathName()));

    auto loaded = std::make_unique<TarqaDat>();
    ASSERT_EQ (loaded->load (file.getFullPathName()), 0);
    // The factory flag comes back through the flag byte of the file.
    EXPECT_TRUE (loaded->isFactory());
    EXPECT_EQ (loaded->path, file.getFullPathName());
    expectSameSlots (*bank, *loaded);
}

TEST (MordaBankFiles, MultiBankRoundTripsAndDropsIncompleteMultis)
{
    LineScope line (true);
    TempFolder temp;
    auto bank = std::make_unique<MultiTarqaDat>();

    // Four complete multis; lower lengths of 1000 + s differ per slot so a mixed-up offset would
    // show.
    for (int s : { 0, 5, 6, 127 })
    {
        putMordaMulti (*bank, s, mordaPatch (s, 256));
        putMorda (bank->upperPart, s, mordaPatch (s + 200));
        putMorda (bank->lowerPart, s, mordaPatch (s + 400, 1000 + s));
    }

    putExtension (bank->upperPart, 5, makeExtension (5, 6048));
    putExtension (bank->upperPart, 6, makeExtension (6, 20));

    // Incomplete: 10 lacks its lower part, 11 its record, 12 has a record only.
    putMordaMulti (*bank, 10, mordaPatch (10, 256));
    putMorda (bank->upperPart, 10, mordaPatch (210));
    putMorda (bank->upperPart, 11, mordaPatch (211));
    putMorda (bank->lowerPart, 11, mordaPatch (411));
    putMordaMulti (*bank, 12, mordaPatch (12, 100));

    const auto file = temp / "round.Mordatronemulti";
    ASSERT_TRUE (bank->saveToFile (file.getFullPathName()));
    // The count at offset 21 shows that only the four complete multis were written.
    EXPECT_EQ (int32At (fileBytes (file), 21), 4);

    // Clearing the incomplete slots in the source makes the comparison expect them to be absent
    // from the loaded bank.
    for (int s : { 10, 11, 12 })
    {
        bank->mordaMultiSlots[s].used = 0;
        bank->upperPart.mordaSlots[s].used = 0;
        bank->lowerPart.mordaSlots[s].used = 0;
    }

    auto loaded = std::make_unique<MultiTarqaDat>();
    ASSERT_EQ (loaded->load (file.getFullPathName()), 0);
    expectSameMultis (*bank, *loaded);
}

//==============================================================================
struct DamageCase
{
    const char* name;
    std::function<void (RawFile&)> damage;
    int expectedResult;
    std::vector<int> expectedSlots;
};

void PrintTo (const DamageCase& c, std::ostream* os)  { *os << c.name; }

class DamagedSingleFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P (DamagedSingleFile, ReadsWithoutHarm)
{
    auto raw = threePatches();
    // Damage is applied to the raw fields before build, so the defaults for count and data base
    // follow the changed entries unless a case sets them itself.
    GetParam().damage (raw);
    const auto file = raw.build();

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (readInto (*bank, file), GetParam().expectedResult);
    EXPECT_EQ (usedSlots (*bank), GetParam().expectedSlots);

    // Whatever loaded is the bytes the file holds for that slot.
    for (int s : usedSlots (*bank))
        EXPECT_EQ (slotBytes (bank->mordaSlots[s]), mordaPatch (s, 300));
}

// Version -1 loads while version 1 is refused, and a flag of 2 is refused. A count the file cannot
// hold refuses the whole file with -1, a bad entry skips only itself with result 0, and a bad data
// base loads nothing yet still returns 0.
INSTANTIATE_TEST_SUITE_P (Files, DamagedSingleFile, ::testing::Values (
    DamageCase { "Intact", [] (RawFile&) {}, 0, { 1, 2, 3 } },
    DamageCase { "WrongTag", [] (RawFile& f) { f.tag = "MORDAMULTIBANK"; }, -1, {} },
    DamageCase { "TagWithoutZero", [] (RawFile& f) { f.tag = "MORDASINGLEBANKS"; }, -1, {} },
    DamageCase { "VersionOne", [] (RawFile& f) { f.version = 1; }, -1, {} },
    DamageCase { "VersionBelowZero", [] (RawFile& f) { f.version = -1; }, 0, { 1, 2, 3 } },
    DamageCase { "FlagTwo", [] (RawFile& f) { f.flag = 2; }, -1, {} },
    DamageCase { "ShortIndex", [] (RawFile& f) { f.count = 4; f.data.clear(); }, -1, {} },
    DamageCase { "CountTooBig", [] (RawFile& f) { f.count = int32Max; }, -1, {} },
    DamageCase { "CountWrapsInt32", [] (RawFile& f) { f.count = 0x15555556; }, -1, {} },   // x 12 wraps to 8
    DamageCase { "NegativeCount", [] (RawFile& f) { f.count = -1; }, -1, {} },
    DamageCase { "SlotOutOfRange", [] (RawFile& f) { f.entries[0][0] = 200; f.entries[1][0] = -1; }, 0, { 3 } },
    DamageCase { "OffsetPastTheEnd", [] (RawFile& f) { f.entries[1][1] = 100000; }, 0, { 1, 3 } },
    DamageCase { "RecordRunsPastTheEnd", [] (RawFile& f) { f.entries[2][2] = 301; }, 0, { 1, 2 } },
    DamageCase { "NegativeOffset", [] (RawFile& f) { f.entries[0][1] = -300; }, 0, { 2, 3 } },
    DamageCase { "NegativeLength", [] (RawFile& f) { f.entries[0][2] = -1; }, 0, { 2, 3 } },
    DamageCase { "OffsetAndLengthOverflow", [] (RawFile& f) { f.entries[0][1] = int32Max; f.entries[0][2] = int32Max; }, 0, { 2, 3 } },
    DamageCase { "DataBaseNegative", [] (RawFile& f) { f.dataBase = -65; }, 0, {} },
    DamageCase { "DataBasePastTheEnd", [] (RawFile& f) { f.dataBase = int32Max; }, 0, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MordaBankFiles, LaterEntryForASlotReplacesTheEarlierOne)
{
    auto raw = threePatches();
    // The third entry, seeded 3, is relabeled slot 1; it comes after the real slot 1 entry and
    // replaces it, so slot 3 stays empty.
    raw.entries[2][0] = 1;

    auto bank = std::make_unique<TarqaDat>();
    ASSERT_EQ (readInto (*bank, raw.build()), 0);
    EXPECT_EQ (usedSlots (*bank), std::vector<int> ({ 1, 2 }));
    EXPECT_EQ (slotBytes (bank->mordaSlots[1]), mordaPatch (3, 300));
}

TEST (MordaBankFiles, TruncatedHeaderIsRefused)
{
    const auto file = threePatches().build();

    // Every length is shorter than the 29-byte header.
    for (size_t length : { (size_t) 0, (size_t) 10, (size_t) 16, (size_t) 28 })
    {
        auto bank = std::make_unique<TarqaDat>();
        EXPECT_EQ (readInto (*bank, Bytes (file.begin(), file.begin() + (long) length)), -1) << length;
    }
}

TEST (MordaBankFiles, EveryTruncationReadsWithoutHarm)
{
    const auto file = threePatches().build();
    // 29 header bytes plus three 12-byte entries.
    const size_t indexEnd = 29 + 3 * 12;

    for (size_t length = 0; length <= file.size(); ++length)
    {
        auto bank = std::make_unique<TarqaDat>();
        const auto result = readInto (*bank, Bytes (file.begin(), file.begin() + (long) length));
        // Below 65 bytes the index is incomplete and the file is refused; from there on the result
        // is 0 with whatever patches fit.
        ASSERT_EQ (result, length < indexEnd ? -1 : 0) << length;

        std::vector<int> expected;

        // Patch i + 1 ends at 65 + (i + 1) x 300, so patch 1 needs 365 bytes and all three need
        // 965.
        for (int i = 0; i < 3; ++i)
            if (length >= indexEnd + (size_t) (i + 1) * 300)
                expected.push_back (i + 1);

        ASSERT_EQ (usedSlots (*bank), expected) << length;
    }
}

class DamagedMultiFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P (DamagedMultiFile, ReadsWithoutHarm)
{
    auto raw = twoMultis();
    GetParam().damage (raw);

    auto bank = std::make_unique<MultiTarqaDat>();
    EXPECT_EQ (readInto (*bank, raw.build()), GetParam().expectedResult);
    EXPECT_EQ (usedMultis (*bank), GetParam().expectedSlots);

    // A skipped entry leaves no piece behind.
    EXPECT_EQ (usedSlots (bank->upperPart), GetParam().expectedSlots);
    EXPECT_EQ (usedSlots (bank->lowerPart), GetParam().expectedSlots);
}

// A multi length of 0, -5 or 257 skips that entry, while 64 and 256 load. A part past the end, a
// negative or overflowing lower part, or slot 128 also skip only their own entry, while a bad
// count refuses the file.
INSTANTIATE_TEST_SUITE_P (Files, DamagedMultiFile, ::testing::Values (
    DamageCase { "Intact", [] (RawFile&) {}, 0, { 4, 5 } },
    DamageCase { "SingleTag", [] (RawFile& f) { f.tag = "MORDASINGLEBANK"; }, -1, {} },
    DamageCase { "CountBeyondTheFile", [] (RawFile& f) { f.count = 43; }, -1, {} },   // 43 x 28 > 1184 bytes left
    DamageCase { "NegativeCount", [] (RawFile& f) { f.count = -2; }, -1, {} },
    DamageCase { "CountWrapsInt32", [] (RawFile& f) { f.count = 0x4924925; }, -1, {} },   // x 28 wraps to 4
    DamageCase { "NegativeMultiLength", [] (RawFile& f) { f.entries[0][2] = -5; }, 0, { 5 } },
    DamageCase { "ZeroMultiLength", [] (RawFile& f) { f.entries[0][2] = 0; }, 0, { 5 } },
    DamageCase { "MultiLength257", [] (RawFile& f) { f.entries[1][2] = 257; }, 0, { 4 } },
    DamageCase { "UpperPastTheEnd", [] (RawFile& f) { f.entries[0][3] = 1 << 20; }, 0, { 5 } },
    DamageCase { "LowerNegativeLength", [] (RawFile& f) { f.entries[1][6] = -200; }, 0, { 4 } },
    DamageCase { "LowerOverflows", [] (RawFile& f) { f.entries[1][5] = int32Max; f.entries[1][6] = 10; }, 0, { 4 } },
    DamageCase { "SlotOutOfRange", [] (RawFile& f) { f.entries[0][0] = 128; }, 0, { 5 } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (MordaBankFiles, RefusedLoadLeavesAnEmptyBankWithTheNewPath)
{
    LineScope line (true);
    TempFolder temp;
    const auto damaged = temp / "damaged.Mordatrone";
    auto raw = threePatches();
    // Version 3 makes the reader refuse the file.
    raw.version = 3;
    const auto bytes = raw.build();
    damaged.replaceWithData (bytes.data(), bytes.size());

    auto bank = std::make_unique<TarqaDat>();
    // Slot 9, its block and the factory flag are filled first to show which state a refused load
    // clears and which it keeps.
    putMorda (*bank, 9, mordaPatch (9));
    putExtension (*bank, 9, makeExtension (9, 10));
    bank->factoryFlag = 1;

    EXPECT_EQ (bank->load (damaged.getFullPathName()), -1);
    EXPECT_TRUE (usedSlots (*bank).empty());
    EXPECT_FALSE (bank->extensions[9].isPresent());
    EXPECT_EQ (bank->path, damaged.getFullPathName());
    EXPECT_EQ (bank->factoryFlag, 1);

    // A missing file is refused in the same way.
    EXPECT_EQ (bank->load ((temp / "missing.Mordatrone").getFullPathName()), -1);

    auto multi = std::make_unique<MultiTarqaDat>();
    // The multi loader refuses a single-bank file because of its tag.
    EXPECT_EQ (multi->load (damaged.getFullPathName()), -1);
    EXPECT_EQ (multi->load ((temp / "missing.Mordatronemulti").getFullPathName()), -1);
}
