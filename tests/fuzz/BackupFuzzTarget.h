#pragma once

#include "AllocationMeter.h"
#include "FuzzSupport.h"
#include "OpenPaths.h"

#include "banks/files/ZipIntegrity.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The backup file of one line, read as Restore reads it: any file may be
// refused, but one that is read must come back unchanged through our own
// writer and reader.
namespace backupfuzz
{
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "backup round trip changed the image: %s\n", what);
        std::abort();
    }

    using fuzz::sameSlot;

    inline bool sameBank (TarqaDat& a, TarqaDat& b, bool morda)
    {
        for (int s = 0; s < 128; ++s)
        {
            if (! (morda ? sameSlot (a.mordaSlots[s], b.mordaSlots[s]) : sameSlot (a.tarqaSlots[s], b.tarqaSlots[s])))
                return false;

            if (morda && ! fuzz::sameExtension (a.extensions[s], b.extensions[s]))
                return false;
        }

        return true;
    }

    /** Two images per process, built once: the banks make each about 20 MB. */
    inline UnitBackupImage& image (int which)
    {
        static UnitBackupImage* images[2] = { new UnitBackupImage(), new UnitBackupImage() };
        return *images[which];
    }

    /** The bytes the archive's entries hold once inflated, as its directory says. */
    inline long long inflatedBytes (const uint8_t* data, size_t size)
    {
        // JUCE's search for a missing end record is slow; without one there are no entries.
        const auto archive = ZipIntegrity::openInMemory (data, size);

        if (archive == nullptr)
            return 0;

        auto& zip = *archive;
        long long total = 0;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            total += juce::jmax ((juce::int64) 0, zip.getEntry (i)->uncompressedSize);

        return total;
    }

    inline int runInput (const uint8_t* data, size_t size, bool morda)
    {
        auto& first = image (0);
        const auto file = fuzz::writeInput (morda ? "input.Mordatronebackup" : "input.tarqabackup", data, size);
        // The allowance opens the archive once more; only a build that counts needs it.
        const auto allowed = ORVEK_ALLOCATION_HOOKS ? fuzz::allowedBytesFor ((long long) size + inflatedBytes (data, size)) : 0;

        if (! allocationmeter::checked (allowed, "the backup reader", [&] { return openpaths::openBackup (first, file, morda); })
             || ! fuzz::checksRoundTrip (data, size))
            return 0;

        juce::ZipFile::Builder builder;

        if (! first.addArchiveEntries (builder, juce::Time (2024, 0, 1, 0, 0)))
            fail ("write");

        auto& archive = fuzz::keptStream (1);
        builder.writeToStream (archive, nullptr);

        auto& second = image (1);
        second.reset();
        juce::MemoryInputStream back (archive.getData(), archive.getDataSize(), false);
        juce::ZipFile zipBack (back);

        if (! second.readArchive (zipBack))
            fail ("refused its own archive");

        if (first.favourites.ids != second.favourites.ids)
            fail ("favourites");

        for (int t = 0; t < UnitBackupImage::numMicroTunings; ++t)
            if (first.microTunings[t].length != second.microTunings[t].length
                 || std::memcmp (first.microTunings[t].data, second.microTunings[t].data, first.microTunings[t].length) != 0)
                fail ("micro-tuning table");

        if (first.arpPhrase != second.arpPhrase)
            fail ("phrase");

        // Only full banks are written, so only they must come back.
        for (int b = 0; b < UnitBackupImage::numBanks; ++b)
            if (first.banks[b].isFull() && ! sameBank (first.banks[b], second.banks[b], morda))
                fail ("bank");

        for (int m = 0; m < UnitBackupImage::numMultis; ++m)
            for (int s = 0; s < 128; ++s)
                if (first.multis[m].isComplete (s)
                     && ! (second.multis[m].isComplete (s)
                           && (morda ? sameSlot (first.multis[m].mordaMultiSlots[s], second.multis[m].mordaMultiSlots[s])
                                     : sameSlot (first.multis[m].tarqaMultiSlots[s], second.multis[m].tarqaMultiSlots[s]))))
                    fail ("multi");

        return 0;
    }
}
