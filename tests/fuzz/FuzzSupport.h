#pragma once

#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"

#include <cstdio>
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

    /** Reads the input as a Mordatrone bank file into bank; when it is
        accepted, writes it and reads that back into again, which must take it
        with the same factory flag. False when the input was refused. */
    template <class Bank>
    bool mordaRoundTrip (const uint8_t* data, size_t size, Bank& bank, Bank& again)
    {
        juce::MemoryInputStream in (data, size, false);

        if (bank.readMordaBank (in) != 0)
            return false;

        juce::MemoryOutputStream out;

        if (bank.writeMordaBank (out) != 0)
            fail ("write");

        juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);

        if (again.readMordaBank (back) != 0 || again.factoryFlag != bank.factoryFlag)
            fail ("header");

        return true;
    }

    /** Writes bank as a Tarqatrone archive and reads that into again. */
    template <class Bank>
    void zipRoundTrip (Bank& bank, Bank& again)
    {
        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        juce::MemoryOutputStream out;

        if (! builder.writeToStream (out, nullptr))
            fail ("write");

        juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);
        juce::ZipFile written (back);
        again.readZipEntries (written, {});
    }
}
