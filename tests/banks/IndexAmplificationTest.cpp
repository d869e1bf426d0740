#include "BankFileTestSupport.h"

#include "banks/MordaBankImage.h"
#include "banks/UnitBackupImage.h"

using namespace banktest;

namespace
{
    void appendInt32 (Bytes& out, int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((uint8_t) ((uint32_t) value >> (8 * i)));
    }

    /** One patch with a large extension block, as its record. */
    Bytes largeRecord()
    {
        const juce::int64 blockBytes = 256 * 1024;
        auto record = mordaPatch (7);
        appendInt32 (record, (int32_t) blockBytes);
        appendInt32 (record, 1);
        appendInt32 (record, 2);
        record.resize (record.size() + (size_t) blockBytes - 12, 0x5a);
        return record;
    }

    /** A bank file whose index holds entries entries, all pointing at the one
        large record, spread over every slot; multi entries point all three
        pieces at it (the multi record at its first 256 bytes). */
    Bytes amplifiedFile (bool multi, int entries)
    {
        const auto record = largeRecord();
        const int entryBytes = multi ? 28 : 12;
        Bytes out (16, 0);
        std::memcpy (out.data(), multi ? "MORDAMULTIBANK" : "MORDASINGLEBANK", multi ? 14 : 15);
        appendInt32 (out, 0);
        out.push_back (0);
        appendInt32 (out, entries);
        appendInt32 (out, 29 + entries * entryBytes);

        for (int i = 0; i < entries; ++i)
        {
            const auto length = (int32_t) record.size();
            std::vector<int32_t> entry = multi ? std::vector<int32_t> { i % 128, 0, 256, 0, length, 0, length }
                                               : std::vector<int32_t> { i % 128, 0, length };

            for (auto field : entry)
                appendInt32 (out, field);
        }

        out.insert (out.end(), record.begin(), record.end());
        return out;
    }

    template <class Bank>
    juce::int64 recordsReadLoading (Bank& bank, const Bytes& file)
    {
        const auto before = MordaBankImage::recordsTaken.load();
        juce::MemoryInputStream in (file.data(), file.size(), false);
        EXPECT_EQ (bank.readMordaBank (in), 0);
        return MordaBankImage::recordsTaken.load() - before;
    }
}

TEST (IndexAmplification, EachSlotIsReadOnceWhateverTheIndexHolds)
{
    // 20,000 entries of a 262 kB record would copy 5 GB if every entry were read.
    ScopedLine line (true);
    auto single = std::make_unique<TarqaDat>();
    const auto singleFile = amplifiedFile (false, 20000);
    EXPECT_EQ (recordsReadLoading (*single, singleFile), 128);
    EXPECT_TRUE (single->isFull());
    EXPECT_EQ (single->extensions[127].blockLength, 256u * 1024u);

    auto multi = std::make_unique<MultiTarqaDat>();
    EXPECT_EQ (recordsReadLoading (*multi, amplifiedFile (true, 20000)), 3 * 128);
    EXPECT_EQ (multi->countComplete(), 128);
}

TEST (IndexAmplification, LastValidEntryOfASlotWinsOverLaterBrokenOnes)
{
    const auto first = mordaPatch (1, 300), second = mordaPatch (2, 300);
    Bytes file (16, 0);
    std::memcpy (file.data(), "MORDASINGLEBANK", 15);
    appendInt32 (file, 0);
    file.push_back (0);
    appendInt32 (file, 4);
    appendInt32 (file, 29 + 4 * 12);

    for (auto entry : { std::vector<int32_t> { 9, 0, 300 }, std::vector<int32_t> { 9, 300, 300 },
                        std::vector<int32_t> { 9, 600, 300 },          // past the end of the file: skipped
                        std::vector<int32_t> { 200, 0, 300 } })        // no such slot
        for (auto field : entry)
            appendInt32 (file, field);

    file.insert (file.end(), first.begin(), first.end());
    file.insert (file.end(), second.begin(), second.end());

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (recordsReadLoading (*bank, file), 1);
    EXPECT_EQ (Bytes (bank->mordaSlots[9].data, bank->mordaSlots[9].data + bank->mordaSlots[9].length), second);
}

TEST (IndexAmplification, BackupHoldingAmplifiedBanksDeflatedReadsEachSlotOnce)
{
    ScopedLine line (true);
    TempFolder temp;
    juce::ZipFile::Builder builder;
    const auto single = amplifiedFile (false, 20000), multi = amplifiedFile (true, 20000);
    builder.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9, "A", juce::Time (0));
    builder.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9, "M1", juce::Time (0));
    const auto archive = archiveOf (builder);
    EXPECT_LT (archive.getSize(), single.size() / 10);   // the entries deflate to little

    const auto file = temp / "amplified.Mordatronebackup";
    file.replaceWithData (archive.getData(), archive.getSize());

    auto image = std::make_unique<UnitBackupImage>();
    const auto before = MordaBankImage::recordsTaken.load();
    ASSERT_TRUE (image->load (file.getFullPathName()));
    EXPECT_EQ (MordaBankImage::recordsTaken.load() - before, 128 + 3 * 128);
    EXPECT_TRUE (image->banks[0].isFull());
    EXPECT_EQ (image->multis[0].countComplete(), 128);
}
