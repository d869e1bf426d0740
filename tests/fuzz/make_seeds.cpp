// Writes small seed files for the fuzz targets with our own writers: one
// folder per target under the folder given as the only argument.

#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "SeedSupport.h"

#include <memory>

namespace
{
    std::vector<uint8_t> bytes (int seed, int length)
    {
        auto out = seeds::randomBytes (seed, length);

        if (length > 22)
            std::memcpy (out.data() + 5, "Seed\0", 5);

        return out;
    }

    PatchExtension extension (uint32_t extraLength)
    {
        PatchExtension block;
        block.blockLength = extraLength + 12;
        block.word1 = 1;
        block.word2 = 2;
        block.extraLength = extraLength;
        block.extra = std::make_unique<uint8_t[]> (extraLength);
        return block;
    }

    template <class Bank>
    void saveMorda (const juce::File& folder, const char* name, Bank& bank)
    {
        juce::MemoryOutputStream out;
        bank.writeMordaBank (out);
        seeds::save (folder, name, out.getData(), out.getDataSize());
    }

    template <class Bank>
    void saveTarqa (const juce::File& folder, const char* name, Bank& bank)
    {
        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        seeds::saveArchive (folder, name, builder);
    }
}

int main (int argc, char** argv)
{
    juce::File root;

    if (! seeds::rootFromArguments (argc, argv, root))
        return 2;

    auto single = std::make_unique<TarqaDat>();
    saveMorda (root.getChildFile ("morda_single"), "empty", *single);
    saveTarqa (root.getChildFile ("tarqa_single"), "empty", *single);

    for (int s : { 0, 5, 127 })
    {
        const auto tarqa = bytes (s, s == 5 ? 100 : 2786);
        const auto morda = bytes (s + 1000, s == 5 ? 300 : 5120);
        single->setTarqaPatchData (s, tarqa.data(), (int) tarqa.size());
        single->setMordaPatchData (s, morda.data(), (int) morda.size());
    }

    const auto block = extension (40);
    single->setPatchExtension (127, &block);
    single->factoryFlag = 1;
    saveMorda (root.getChildFile ("morda_single"), "three", *single);
    saveTarqa (root.getChildFile ("tarqa_single"), "three", *single);

    auto multi = std::make_unique<MultiTarqaDat>();
    saveMorda (root.getChildFile ("morda_multi"), "empty", *multi);
    saveTarqa (root.getChildFile ("tarqa_multi"), "empty", *multi);

    for (int s : { 1, 2 })
    {
        const auto tarqa = bytes (s, 300), tarqaRecord = bytes (s + 10, 128);
        const auto morda = bytes (s + 20, 400), mordaRecord = bytes (s + 30, 256);
        multi->setTarqaMultiData (s, tarqaRecord.data(), 128);
        multi->setMordaMultiData (s, mordaRecord.data(), 256);

        for (auto* part : { &multi->upperPart, &multi->lowerPart })
        {
            part->setTarqaPatchData (s, tarqa.data(), (int) tarqa.size());
            part->setMordaPatchData (s, morda.data(), (int) morda.size());
        }
    }

    const auto full = bytes (99, 5120);
    multi->upperPart.setMordaPatchData (2, full.data(), 5120);
    multi->upperPart.setPatchExtension (2, &block);
    saveMorda (root.getChildFile ("morda_multi"), "two", *multi);
    saveTarqa (root.getChildFile ("tarqa_multi"), "two", *multi);

    const auto favourites = FavFile::toXml ({ 0x0000, 0x0281, 0x067f });
    seeds::save (root.getChildFile ("favourites"), "three", favourites.toRawUTF8(), favourites.getNumBytesAsUTF8());
    return 0;
}
