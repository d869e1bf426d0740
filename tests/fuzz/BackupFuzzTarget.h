#pragma once

#include "AllocationMeter.h"
#include "FuzzSupport.h"
#include "OpenPaths.h"

#include "banks/files/ZipIntegrity.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The backup file of one line, read as Restore reads it: any file may be
// refused, but one that is read must come back unchanged through the
// program's backup writer and Restore's read of what it wrote.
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

    /** Images built once per process (the banks make each about 20 MB): 0
        for the input, 1 for its round trip, 2 for the favourites' round trip,
        which never holds a bank (emptying one touches every slot). */
    inline UnitBackupImage& image (int which)
    {
        static UnitBackupImage* images[3] = { new UnitBackupImage(), new UnitBackupImage(), new UnitBackupImage() };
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

    /** A file in the scratch folder with the line's backup ending. */
    inline juce::File backupFile (const char* stem, bool morda)
    {
        return fuzz::scratchFolder().getChildFile (juce::String (stem) + (morda ? ".Mordatronebackup" : ".tarqabackup"));
    }

    /** Writes image as the program writes a backup (writeBackupArchive) at
        file and reads it back into again as Restore reads it: what the
        reader took must be written and taken back. image and again may be one. */
    inline void writeAndReadBack (UnitBackupImage& image, UnitBackupImage& again, const juce::File& file, bool morda)
    {
        selectLine (morda);

        if (! writeBackupArchive (image, file.getFullPathName()))
            fail ("the writer refused what the reader took");

        if (! openpaths::openBackup (again, file, morda))
            fail ("refused its own file");
    }

    /** The favourites list that was read, alone in a backup written and read
        again: cheap enough for every input that is read. */
    inline void checkFavouritesRoundTrip (const std::vector<uint16_t>& ids, bool morda)
    {
        // An empty list writes no entry, and nothing comes back.
        if (ids.empty())
            return;

        auto& written = image (2);
        written.favourites.ids = ids;
        writeAndReadBack (written, written, backupFile ("favourites", morda), morda);

        if (written.favourites.ids != ids)
            fail ("favourites");
    }

    inline int runInput (const uint8_t* data, size_t size, bool morda)
    {
        auto& first = image (0);
        const auto file = backupFile ("input", morda);
        fuzz::writeFile (file, data, size);
        // The allowance opens the archive once more; only a build that counts needs it.
        const auto allowed = ORVEK_ALLOCATION_HOOKS ? fuzz::allowedBytesFor ((long long) size + inflatedBytes (data, size)) : 0;

        if (! allocationmeter::checked (allowed, "the backup reader", [&] { return openpaths::openBackup (first, file, morda); }))
            return 0;

        // The whole round trip below checks the favourites too.
        if (! fuzz::checksRoundTrip (data, size))
        {
            checkFavouritesRoundTrip (first.favourites.ids, morda);
            return 0;
        }

        auto& second = image (1);
        writeAndReadBack (first, second, backupFile ("written", morda), morda);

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
