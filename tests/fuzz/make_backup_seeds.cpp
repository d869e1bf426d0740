// Writes small backups of both lines with our own writer, as seeds for the
// backup fuzz targets: <folder>/backup_tarqa and <folder>/backup_morda.

#include "banks/state/SharedState.h"
#include "banks/files/UnitBackupImage.h"
#include "SeedSupport.h"

#include <memory>

namespace
{
    using seeds::randomBytes;

    // Gathers the image's archive entries with a fixed time of zero, so entry times never depend
    // on when the seeds are written, and saves them as one archive named name.
    void save (UnitBackupImage& image, const juce::File& folder, const char* name)
    {
        juce::ZipFile::Builder builder;
        image.addArchiveEntries (builder, juce::Time (0));
        seeds::saveArchive (folder, name, builder);
    }

    /** A full bank of tiny patches keeps the seed small while the bank is still written. */
    void fillTinyBank (TarqaDat& bank, int seed, int length)
    {
        // Each of the 128 slots gets length bytes from randomBytes, seeded with seed plus the slot
        // number; g_isMordaLine picks which line's setter stores them.
        for (int s = 0; s < 128; ++s)
        {
            const auto patch = randomBytes (seed + s, length);

            if (g_isMordaLine)
                bank.setMordaPatchData (s, patch.data(), length);
            else
                bank.setTarqaPatchData (s, patch.data(), length);
        }
    }
}

int main (int argc, char** argv)
{
    juce::File root;

    if (! seeds::rootFromArguments (argc, argv, root))
        return 2;

    auto image = std::make_unique<UnitBackupImage>();

    // The image is reset only once per line, so each saved seed holds what the earlier ones added:
    // empty, then tables, then banks with the tables still in.
    for (bool morda : { false, true })
    {
        g_isMordaLine = morda;
        const auto folder = root.getChildFile (morda ? "backup_morda" : "backup_tarqa");

        image->reset();
        save (*image, folder, "empty");

        image->favourites.ids = { 0x0000, 0x0281, 0x0405 };

        for (int t : { 0, 7, 31 })
        {
            // Tables 0, 7 and 31 get 16 + t bytes, that is 16, 23 and 47 bytes, and their lengths
            // are set to match.
            const auto table = randomBytes (t, 16 + t);
            std::memcpy (image->microTunings[t].data, table.data(), table.size());
            image->microTunings[t].length = (uint32_t) table.size();
        }

        if (morda)
            image->arpPhrase = randomBytes (77, 40);

        save (*image, folder, "tables");

        // Bank 2 gets 128 patches of 8 bytes on the Mordatrone line and 24 bytes on the Tarqatrone
        // line.
        fillTinyBank (image->banks[2], 100, morda ? 8 : 24);

        for (int s : { 0, 1 })
        {
            const auto record = randomBytes (200 + s, morda ? 64 : 32);
            const auto part = randomBytes (300 + s, 30);
            // Slots 0 and 1 of multi 1 each get a multi record and the same 30-byte patch in both
            // parts.
            auto& multi = image->multis[1];

            if (morda)
            {
                multi.setMordaMultiData (s, record.data(), (int) record.size());
                multi.upperPart.setMordaPatchData (s, part.data(), (int) part.size());
                multi.lowerPart.setMordaPatchData (s, part.data(), (int) part.size());
            }
            else
            {
                multi.setTarqaMultiData (s, record.data(), (int) record.size());
                multi.upperPart.setTarqaPatchData (s, part.data(), (int) part.size());
                multi.lowerPart.setTarqaPatchData (s, part.data(), (int) part.size());
            }
        }

        save (*image, folder, "banks");
    }

    return 0;
}
