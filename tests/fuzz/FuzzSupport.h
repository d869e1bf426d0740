#pragma once

#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Shared by the fuzz targets: inputs become files that the program's own open
// paths read, and what a reader accepted must come back unchanged through
// our own writer and reader.
namespace fuzz
{
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "round trip changed the bank: %s\n", what);
        std::abort();
    }

    /** A folder of this process for the input files: in memory (/dev/shm)
        where there is one, so writing an input costs no disk, or the one
        ORVEK_FUZZ_SCRATCH names. Removed at a normal exit. */
    inline const juce::File& scratchFolder()
    {
        // Never destroyed: the exit handler that removes it runs after static destructors.
        static const juce::File* folder = []
        {
            // The fuzz script names one, so it can remove what a crashed run leaves behind.
            const auto* given = std::getenv ("ORVEK_FUZZ_SCRATCH");
            const juce::File shm ("/dev/shm");
            const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
            auto* made = new juce::File (given != nullptr && juce::File::isAbsolutePath (given)
                                             ? juce::File (given)
                                             : base.getChildFile ("orvek-fuzz-" + juce::String ((int) ::getpid())));
            made->createDirectory();
            std::atexit ([] { scratchFolder().deleteRecursively(); });
            return made;
        }();

        return *folder;
    }

    /** Replaces the file with the input's bytes. The file is overwritten and
        then cut to length rather than emptied first: emptying a file in memory
        gives back its pages, and each input then faulted in a fresh set. */
    inline void writeFile (const juce::File& file, const void* data, size_t size)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);

        if (fd < 0 || (size > 0 && ::pwrite (fd, data, size, 0) != (ssize_t) size) || ::ftruncate (fd, (off_t) size) != 0)
            std::abort();

        ::close (fd);
    }

    /** Replaces the scratch file of that name with the input's bytes. */
    inline juce::File writeInput (const char* name, const void* data, size_t size)
    {
        const auto file = scratchFolder().getChildFile (name);
        writeFile (file, data, size);
        return file;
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

    /** The banks are large (one to two megabytes): two of each per process,
        built once. The open paths empty the bank they read into. */
    inline TarqaDat& singleBank (int which)
    {
        static TarqaDat* banks[2] = { new TarqaDat(), new TarqaDat() };
        return *banks[which];
    }

    inline MultiTarqaDat& multiBank (int which)
    {
        static MultiTarqaDat* banks[2] = { new MultiTarqaDat(), new MultiTarqaDat() };
        return *banks[which];
    }

    inline void emptyBank (TarqaDat& bank)       { bank.clearSlots(); }
    inline void emptyBank (MultiTarqaDat& bank)  { bank.clear(); }

    /** True for about one input in eight, the same every time for the same
        bytes (so a finding replays): writing and reading a whole bank again
        costs as much as the open itself, and the readers' own coverage comes
        from every input. */
    inline bool checksRoundTrip (const uint8_t* data, size_t size)
    {
        uint32_t hash = 2166136261u ^ (uint32_t) size;

        for (size_t i = 0; i < size; i += 1 + size / 4096)
            hash = (hash ^ data[i]) * 16777619u;

        return (hash & 7) == 0;
    }

    /** What a reader may hold for a file of size bytes: proportional to the
        file, plus room for the bank's own buffers. */
    inline long long allowedBytesFor (long long size)
    {
        return 8 * size + 16 * 1024 * 1024;
    }

    /** Room for the written form of any bank, allocated once per write: a
        stream grown step by step reallocates its block a dozen times, and under
        AddressSanitizer each large block is mapped, faulted in and unmapped. */
    constexpr size_t writtenBankRoom = 4 * 1024 * 1024;

    /** A stream for written files, emptied and kept from input to input (a
        new block would be faulted in afresh each time): 0 for a bank, 1 for
        a backup, which may be in use at the same time. */
    inline juce::MemoryOutputStream& keptStream (int which)
    {
        static juce::MemoryOutputStream* streams[2] = { new juce::MemoryOutputStream (writtenBankRoom),
                                                        new juce::MemoryOutputStream (4 * writtenBankRoom) };
        streams[which]->reset();
        return *streams[which];
    }

    /** Writes bank as a Mordatrone bank file and reads that into again (emptied
        first), which must take it with the same factory flag. */
    template <class Bank>
    void mordaRoundTrip (Bank& bank, Bank& again)
    {
        emptyBank (again);
        auto& out = keptStream (0);

        if (bank.writeMordaBank (out) != 0)
            fail ("write");

        juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);

        if (again.readMordaBank (back) != 0 || again.factoryFlag != bank.factoryFlag)
            fail ("header");
    }

    /** Writes bank as a Tarqatrone archive and reads that into again (emptied first). */
    template <class Bank>
    void zipRoundTrip (Bank& bank, Bank& again)
    {
        emptyBank (again);
        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        auto& out = keptStream (0);

        if (! builder.writeToStream (out, nullptr))
            fail ("write");

        juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);
        juce::ZipFile written (back);
        again.readZipEntries (written, {});
    }
}
