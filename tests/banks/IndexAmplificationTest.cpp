#include "BankFileTestSupport.h"

#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "tests/support/HostileFiles.h"

using namespace banktest;

namespace
{
    using hostile::appendInt32LE;

    Bytes amplifiedFile (bool multi, int entries)
    {
        return hostile::amplifiedMordaBank (multi, entries, 256 * 1024);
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
    appendInt32LE (file, 0);
    file.push_back (0);
    appendInt32LE (file, 4);
    appendInt32LE (file, 29 + 4 * 12);

    for (auto entry : { std::vector<int32_t> { 9, 0, 300 }, std::vector<int32_t> { 9, 300, 300 },
                        std::vector<int32_t> { 9, 600, 300 },          // past the end of the file: skipped
                        std::vector<int32_t> { 200, 0, 300 } })        // no such slot
        for (auto field : entry)
            appendInt32LE (file, field);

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
