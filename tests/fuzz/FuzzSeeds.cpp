#include "FuzzSeeds.h"

#include "ListingInput.h"
#include "banks/files/FavFile.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "banks/files/ZipHelpers.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "banks/state/SharedState.h"
#include "tests/firmware/FirmwareFileBuilder.h"
#include "tests/support/HostileShapes.h"
#include "tests/support/LineScope.h"

#include <map>
#include <memory>

namespace fuzzseeds
{
namespace
{
    // Deep enough to overflow the XML parser's stack in the fuzz build.
    constexpr int quotedLevels = 30000;

    std::vector<uint8_t> randomBytes (int seed, int length)
    {
        juce::Random random (seed);
        std::vector<uint8_t> out ((size_t) length);

        for (auto& b : out)
            b = (uint8_t) random.nextInt (256);

        return out;
    }

    /** Patch bytes with a readable name where the name field is. */
    std::vector<uint8_t> patchBytes (int seed, int length)
    {
        auto out = randomBytes (seed, length);
        const auto name = "Seed " + std::to_string (seed % 1000);

        if (length > 22)
        {
            std::fill (out.begin() + 5, out.begin() + 22, 0);
            std::copy (name.begin(), name.end(), out.begin() + 5);
        }

        return out;
    }

    juce::MemoryBlock toBlock (const void* data, size_t size) { return { data, size }; }
    juce::MemoryBlock toBlock (const std::vector<uint8_t>& bytes) { return toBlock (bytes.data(), bytes.size()); }
    juce::MemoryBlock toBlock (const juce::String& text) { return toBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    juce::MemoryBlock archiveOf (juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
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

    /** Fills the given slots of a single bank with patches of both lines. */
    void fillSingle (TarqaDat& bank, const std::vector<int>& slots, int tarqaLength, int mordaLength, int seed)
    {
        for (const auto s : slots)
        {
            const auto tarqa = patchBytes (seed + s, tarqaLength), morda = patchBytes (seed + 500 + s, mordaLength);
            bank.setTarqaPatchData (s, tarqa.data(), tarqaLength);
            bank.setMordaPatchData (s, morda.data(), mordaLength);
        }
    }

    std::vector<int> allSlots()
    {
        std::vector<int> slots;

        for (int s = 0; s < SlotSize::slotsPerBank; ++s)
            slots.push_back (s);

        return slots;
    }

    void fillMulti (MultiTarqaDat& multi, const std::vector<int>& slots, int partLength, int seed)
    {
        fillSingle (multi.upperPart, slots, juce::jmin (partLength, SlotSize::tarqaFilePatch), partLength, seed);
        fillSingle (multi.lowerPart, slots, juce::jmin (partLength, SlotSize::tarqaFilePatch), partLength, seed + 3000);

        for (const auto s : slots)
        {
            const auto tarqa = patchBytes (seed + 6000 + s, SlotSize::tarqaMulti);
            const auto morda = patchBytes (seed + 7000 + s, SlotSize::mordaMulti);
            multi.setTarqaMultiData (s, tarqa.data(), SlotSize::tarqaMulti);
            multi.setMordaMultiData (s, morda.data(), SlotSize::mordaMulti);
        }
    }

    template <class Bank>
    juce::MemoryBlock bankFile (Bank& bank, bool morda)
    {
        selectLine (morda);

        if (morda)
        {
            juce::MemoryOutputStream out;
            bank.writeMordaBank (out);
            return out.getMemoryBlock();
        }

        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        return archiveOf (builder);
    }

    std::vector<Seed> singleBankSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto bank = std::make_unique<TarqaDat>();

        fillSingle (*bank, { 0, 5, 127 }, 100, 300, 1);
        fillSingle (*bank, { 5 }, SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 20);
        const auto block = extension (40);
        bank->setPatchExtension (5, &block);
        bank->factoryFlag = 1;
        seeds.push_back ({ "three", bankFile (*bank, morda) });

        bank->clearSlots();
        fillSingle (*bank, allSlots(), SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 100);
        const auto full = bankFile (*bank, morda);
        seeds.push_back ({ "full", full });

        // A bank cut short, and a file that holds only the zip signature.
        seeds.push_back ({ "cut", toBlock (full.getData(), full.getSize() / 2), true });
        seeds.push_back ({ "pk_only", toBlock ("PK", 2), true });

        if (morda)
            seeds.push_back ({ "shared_extension", toBlock (shapes::sharedExtensionMordaBank (false)), true });

        return seeds;
    }

    std::vector<Seed> multiBankSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto multi = std::make_unique<MultiTarqaDat>();

        fillMulti (*multi, { 1, 2 }, 400, 1);
        const auto block = extension (40);
        multi->upperPart.setPatchExtension (2, &block);
        seeds.push_back ({ "two", bankFile (*multi, morda) });

        multi->clear();
        fillMulti (*multi, allSlots(), morda ? SlotSize::mordaFilePatch : SlotSize::tarqaFilePatch, 100);
        seeds.push_back ({ "full", bankFile (*multi, morda) });

        if (morda)
            seeds.push_back ({ "shared_extension", toBlock (shapes::sharedExtensionMordaBank (true)), true });

        return seeds;
    }

    juce::MemoryBlock backupFile (UnitBackupImage& image, bool morda)
    {
        selectLine (morda);
        juce::ZipFile::Builder builder;
        image.addArchiveEntries (builder, juce::Time (2024, 0, 1, 12, 0));
        return archiveOf (builder);
    }

    std::vector<Seed> backupSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto image = std::make_unique<UnitBackupImage>();
        selectLine (morda);

        // Favourites and tables, one full bank of small patches and two multis.
        image->favourites.ids = { 0x0000, 0x0281, 0x0405, 0x0601 };

        for (int t : { 0, 7, 31 })
        {
            const auto table = randomBytes (t, 16 + t);
            std::memcpy (image->microTunings[t].data, table.data(), table.size());
            image->microTunings[t].length = (uint32_t) table.size();
        }

        if (morda)
            image->arpPhrase = randomBytes (77, 40);

        fillSingle (image->banks[2], allSlots(), 24, 24, 200);
        fillMulti (image->multis[1], { 0, 1 }, 30, 300);
        seeds.push_back ({ "small", backupFile (*image, morda) });

        // One bank of patches of the full size.
        image->reset();
        image->favourites.ids = { 0x0001 };
        fillSingle (image->banks[0], allSlots(), SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 400);
        seeds.push_back ({ "one_bank", backupFile (*image, morda) });

        // A backup whose favourites hide their nesting behind a quoted closing tag.
        juce::ZipFile::Builder quoted;
        addZipTextEntry (quoted, {}, BackupFormat::favouritesEntry, shapes::quotedClosingTagList (quotedLevels));
        seeds.push_back ({ "quoted_favourites", archiveOf (quoted), true });

        if (morda)
        {
            // Every bank and multi bank of the backup points each slot at one
            // large shared extension block; deflated, the file stays small.
            const auto single = shapes::sharedExtensionMordaBank (false);
            const auto multi = shapes::sharedExtensionMordaBank (true);
            juce::ZipFile::Builder shared;

            for (int b = 0; b < UnitBackupImage::numBanks; ++b)
                shared.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9,
                                 juce::String::charToString ((juce::juce_wchar) ('A' + b)), juce::Time (2024, 0, 1, 0, 0));

            for (int m = 0; m < UnitBackupImage::numMultis; ++m)
                shared.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9,
                                 "M" + juce::String (m + 1), juce::Time (2024, 0, 1, 0, 0));

            seeds.push_back ({ "shared_extension", archiveOf (shared), true });
        }

        return seeds;
    }

    std::vector<Seed> favouritesSeeds()
    {
        std::vector<uint16_t> many;

        for (int bank = 0; bank < 13; ++bank)
            for (int slot = 0; slot < 128; slot += 9)
                many.push_back ((uint16_t) (bank << 7 | slot));

        return { { "three", toBlock (FavFile::toXml ({ 0x0000, 0x0281, 0x067f })) },
                 { "many", toBlock (FavFile::toXml (many)) },
                 { "quoted_closing_tag", toBlock (shapes::quotedClosingTagList (quotedLevels)), true } };
    }

    std::vector<Seed> settingsSeeds()
    {
        const juce::String config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<Config lastSizeFactor=\"80\" last_localPath_L=\"/home/u/ORVEK\" "
                                    "last_ImportBankPath=\"/x\" last_selectUI=\"MORDATRONE\" "
                                    "last_connectMidiInName=\"In &amp; Out\" last_exportExcelDirMordatrone=\"\"/>\r\n";
        return { { "config", toBlock (config) },
                 { "quoted_closing_tag", toBlock (shapes::quotedClosingTagList (quotedLevels)), true } };
    }

    std::vector<Seed> firmwarePackageSeeds()
    {
        using namespace firmwarefiles;
        return { { "parts", toBlock (PackageBuilder().addPart ("K9 code", 600, "TAG").addPart ("stm32F030 code", 200)
                                         .addPart ("GD2 spi flash boot", 100).build()) },
                 { "d27", toBlock (PackageBuilder().withTail ('D', '2', '7').addPart ("FPGA", 300).build()) } };
    }

    std::vector<Seed> firmwareContainerSeeds()
    {
        using namespace firmwarefiles;
        ContainerBuilder one;
        one.addEntry ("MRD27", 2).addItem (200).addItem (30);

        ContainerBuilder three;
        three.addEntry ("MRD27").addEntry ("MRDB4", 0).addEntry ("ABCDEFGHIJKLMNOP", 4).addItem (50);
        return { { "one", toBlock (one.build()) }, { "three", toBlock (three.build()) } };
    }

    std::vector<Seed> listingSeeds()
    {
        std::vector<Seed> seeds;

        for (int kind = 0; kind <= BankFileKind::mordaBackup; ++kind)
        {
            const auto ending = getBankFileExtension (kind);
            const auto name = [&ending] (const char* stem) { return std::string (stem) + ending.toStdString(); };
            const std::vector<std::string> names { name ("Bank 10"), name ("bank 2"), name ("Bank 1"),
                                                   name ("Ünïcode Bänk"), name (".hidden"), "notes.txt" };
            seeds.push_back ({ "kind_" + std::to_string (kind), toBlock (listinginput::encode (kind, kind % 2 == 1, names)) });
        }

        for (const auto* ending : { ".tarqa", ".Mordatrone" })
            seeds.push_back ({ std::string ("overlong_name") + ending,
                               toBlock (listinginput::encode (ending[1] == 't' ? BankFileKind::tarqaSingle : BankFileKind::mordaSingle,
                                                              false, { "Bank 1.tarqa", shapes::overlongUtf8FileName (ending) })),
                               true });
        return seeds;
    }
}

const std::vector<std::string>& fileTargets()
{
    static const std::vector<std::string> targets { "tarqa_single", "tarqa_multi", "morda_single", "morda_multi",
                                                    "backup_tarqa", "backup_morda", "favourites", "settings",
                                                    "firmware_package", "firmware_container", "folder_listing" };
    return targets;
}

std::vector<Seed> seedsFor (const std::string& target)
{
    const bool lineSaved = g_isMordaLine;
    std::vector<Seed> seeds;

    if (target == "tarqa_single" || target == "morda_single")
        seeds = singleBankSeeds (target == "morda_single");
    else if (target == "tarqa_multi" || target == "morda_multi")
        seeds = multiBankSeeds (target == "morda_multi");
    else if (target == "backup_tarqa" || target == "backup_morda")
        seeds = backupSeeds (target == "backup_morda");
    else if (target == "favourites")
        seeds = favouritesSeeds();
    else if (target == "settings")
        seeds = settingsSeeds();
    else if (target == "firmware_package")
        seeds = firmwarePackageSeeds();
    else if (target == "firmware_container")
        seeds = firmwareContainerSeeds();
    else if (target == "folder_listing")
        seeds = listingSeeds();

    selectLine (lineSaved);
    return seeds;
}

juce::String fileEndingFor (const std::string& target)
{
    static const std::map<std::string, juce::String> endings {
        { "tarqa_single", ".tarqa" }, { "tarqa_multi", ".tarqamulti" },
        { "morda_single", ".Mordatrone" }, { "morda_multi", ".Mordatronemulti" },
        { "backup_tarqa", ".tarqabackup" }, { "backup_morda", ".Mordatronebackup" },
        { "firmware_package", ".dat" }, { "firmware_container", ".dat" } };

    const auto found = endings.find (target);
    return found != endings.end() ? found->second : juce::String();
}

void writeAll (const juce::File& root)
{
    for (const auto& target : fileTargets())
    {
        for (const auto& seed : seedsFor (target))
        {
            const auto folder = root.getChildFile (seed.hostile ? "regressions" : "seeds").getChildFile (target);
            folder.createDirectory();
            folder.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
        }
    }
}
}
