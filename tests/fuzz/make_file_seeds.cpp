// Writes the seeds of fuzz_load_files: files of every path made by our own
// writers, and the hostile shapes the readers must survive (deep nesting,
// amplified indexes, plain and deflated, a damaged entry, a stretched file).

#include "FileLoadModes.h"
#include "SeedSupport.h"
#include "banks/files/FavFile.h"
#include "banks/state/SharedState.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/ZipHelpers.h"
#include "tests/support/HostileFiles.h"

#include <memory>

namespace
{
    using fileload::Mode;

    // Lays out a seed as fuzz_load_files reads it: first the mode byte, which the target takes
    // modulo the mode count, then the stretch byte it turns into trailing zeros, then the file's
    // bytes.
    void saveSeed (const juce::File& folder, const char* name, Mode mode, const void* data, size_t size,
                   uint8_t stretch = 0)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) mode);
        out.writeByte ((char) stretch);
        out.write (data, size);
        seeds::save (folder, name, out.getData(), out.getDataSize());
    }

    // Serialises the builder's entries into memory and saves them as a seed with no stretch.
    void saveArchiveSeed (const juce::File& folder, const char* name, Mode mode, juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream archive;
        builder.writeToStream (archive, nullptr);
        saveSeed (folder, name, mode, archive.getData(), archive.getDataSize());
    }

    // Each of the first count slots gets both a 40-byte Tarqatrone patch and an 80-byte Mordatrone
    // patch, from seeds s and s + 500.
    void fill (TarqaDat& bank, int count)
    {
        for (int s = 0; s < count; ++s)
        {
            const auto tarqa = seeds::randomBytes (s, 40), morda = seeds::randomBytes (s + 500, 80);
            bank.setTarqaPatchData (s, tarqa.data(), (int) tarqa.size());
            bank.setMordaPatchData (s, morda.data(), (int) morda.size());
        }
    }
}

int main (int argc, char** argv)
{
    juce::File root;

    if (! seeds::rootFromArguments (argc, argv, root))
        return 2;

    const auto folder = root.getChildFile ("load_files");
    // One XML text nested 30000 levels deep is used below as a list.xml, as a favourites entry and
    // as a settings body.
    const auto deep = hostile::nestedXml (30000);

    // Tarqatrone bank files: plain, with a deep list.xml, with a damaged entry, stretched.
    {
        auto bank = std::make_unique<TarqaDat>();
        fill (*bank, 3);
        juce::ZipFile::Builder builder;
        bank->addZipEntries (builder, {});
        juce::MemoryOutputStream archive;
        builder.writeToStream (archive, nullptr);
        saveSeed (folder, "tarqa_single", Mode::tarqaSingle, archive.getData(), archive.getDataSize());
        // The same archive with stretch byte 0xf0, so the target appends the zeros that
        // stretchBytes gives for that byte after it.
        saveSeed (folder, "tarqa_single_stretched", Mode::tarqaSingle, archive.getData(), archive.getDataSize(), 0xf0);

        juce::MemoryBlock damaged (archive.getData(), archive.getDataSize());
        // Flips one bit of byte 60 of the archive and leaves the rest as written.
        static_cast<uint8_t*> (damaged.getData())[60] ^= 0x20;
        saveSeed (folder, "tarqa_single_damaged", Mode::tarqaSingle, damaged.getData(), damaged.getSize());

        juce::ZipFile::Builder deepList;
        const auto patch = seeds::randomBytes (1, 40);
        // An archive of one patch entry and a deep list.xml, put together by hand rather than by
        // the bank's own writer.
        addZipEntry ({}, "00Deep.patch", (int) patch.size(), deepList, patch.data());
        addZipTextEntry (deepList, {}, "list.xml", deep);
        saveArchiveSeed (folder, "tarqa_single_deep_list", Mode::tarqaSingle, deepList);

        // Both parts get two patches, but only slot 0 gets a multi record, so slot 1 holds part
        // patches alone.
        auto multi = std::make_unique<MultiTarqaDat>();
        fill (multi->upperPart, 2);
        fill (multi->lowerPart, 2);
        const auto record = seeds::randomBytes (9, 64);
        multi->setTarqaMultiData (0, record.data(), 64);
        juce::ZipFile::Builder multiBuilder;
        multi->addZipEntries (multiBuilder, {});
        saveArchiveSeed (folder, "tarqa_multi", Mode::tarqaMulti, multiBuilder);
    }

    // Mordatrone bank files with amplified indexes.
    const auto single = hostile::amplifiedMordaBank (false, 20000, 64 * 1024);
    // The same single and multi bytes are also deflated into a backup further down.
    const auto multi = hostile::amplifiedMordaBank (true, 8000, 64 * 1024);
    saveSeed (folder, "morda_single_amplified", Mode::mordaSingle, single.data(), single.size());
    saveSeed (folder, "morda_multi_amplified", Mode::mordaMulti, multi.data(), multi.size());

    // Backups: a small one of each line, deep favourites, amplified banks deflated.
    auto image = std::make_unique<UnitBackupImage>();

    for (bool morda : { false, true })
    {
        g_isMordaLine = morda;
        const auto mode = morda ? Mode::backupMorda : Mode::backupTarqa;
        image->reset();
        // Each line's backup has all 128 slots of bank 0 filled and two favourite ids, and its
        // entries are dated at time zero.
        fill (image->banks[0], 128);
        image->favourites.ids = { 0x0001, 0x0281 };
        juce::ZipFile::Builder builder;
        image->addArchiveEntries (builder, juce::Time (0));
        saveArchiveSeed (folder, morda ? "backup_morda" : "backup_tarqa", mode, builder);

        juce::ZipFile::Builder deepFavourites;
        // An archive that holds only the favourites entry, whose text is the deep XML.
        addZipTextEntry (deepFavourites, {}, BackupFormat::favouritesEntry, deep);
        saveArchiveSeed (folder, morda ? "backup_morda_deep" : "backup_tarqa_deep", mode, deepFavourites);
    }

    juce::ZipFile::Builder amplified;
    // Level 9 deflates the amplified bytes; each stream keeps its own copy of the data, and the
    // builder takes ownership of the stream.
    amplified.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9, "A", juce::Time (0));
    amplified.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9, "M1", juce::Time (0));
    saveArchiveSeed (folder, "backup_morda_amplified", Mode::backupMorda, amplified);

    // Settings files.
    const juce::String settings = "<Config lastSizeFactor=\"80\" last_ImportBankPath=\"/x\"/>";
    // A small well-formed settings file, then one whose Config element wraps the deep XML.
    saveSeed (folder, "settings", Mode::settings, settings.toRawUTF8(), settings.getNumBytesAsUTF8());
    const auto deepSettings = "<Config>" + deep + "</Config>";
    saveSeed (folder, "settings_deep", Mode::settings, deepSettings.toRawUTF8(), deepSettings.getNumBytesAsUTF8());
    return 0;
}
