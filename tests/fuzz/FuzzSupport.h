#pragma once

#include "banks/MultiTarqaDat.h"
#include "banks/TarqaDat.h"

#include <cstdlib>
#include <cstring>

// Shared by the fuzz targets: a reader may refuse anything, but what it
// accepted must come back unchanged through our own writer and reader.
namespace fuzz
{
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "round trip changed the bank: %s\n", what);
        std::abort();
    }

    template <class Slot>
    bool sameSlot (const Slot& a, const Slot& b)
    {
        if ((a.used != 0) != (b.used != 0))
            return false;

        return a.used == 0 || (a.length == b.length && std::memcmp (a.data, b.data, (size_t) a.length) == 0);
    }

    inline bool sameExtension (const PatchExtension& a, const PatchExtension& b)
    {
        if (a.isPresent() != b.isPresent())
            return false;

        return ! a.isPresent()
            || (a.blockLength == b.blockLength && a.word1 == b.word1 && a.word2 == b.word2
                && a.extraLength == b.extraLength && std::memcmp (a.extra.get(), b.extra.get(), a.extraLength) == 0);
    }

    /** The banks are large: one of each per process, emptied for every input. */
    inline TarqaDat& singleBank (int which)
    {
        static TarqaDat* banks[2] = { new TarqaDat(), new TarqaDat() };
        banks[which]->clearSlots();
        return *banks[which];
    }

    inline MultiTarqaDat& multiBank (int which)
    {
        static MultiTarqaDat* banks[2] = { new MultiTarqaDat(), new MultiTarqaDat() };
        banks[which]->clear();
        return *banks[which];
    }
}
