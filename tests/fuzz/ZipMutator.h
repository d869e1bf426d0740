#pragma once

#include "banks/files/BankFileSupport.h"
#include "banks/files/ZipIntegrity.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate (uint8_t* data, size_t size, size_t maxSize);

// A mutator for the zip-based files: most mutations edit inside one entry (or
// rename, copy or drop one) and write the archive again, with its directory
// and CRCs right, so the readers behind the zip layer see changed entries
// instead of a damaged archive that the integrity check refuses. The rest
// are plain byte mutations, for the zip layer itself.
//
// Its storage is kept from call to call: under AddressSanitizer every new
// block above 128 KB is mapped afresh and faulted in page by page, which cost
// more than the mutation itself.
namespace zipmutator
{
    struct Entry
    {
        std::string name;
        std::vector<uint8_t> bytes;
        mutable uint32_t crc = 0;           // of bytes, once known: most writes change one entry
        mutable bool crcKnown = false;
    };

    /** Largest total of entry bytes taken apart; beyond it the input is mutated as bytes. */
    constexpr juce::int64 maxEntryBytes = 8 * 1024 * 1024;

    /** The entries of the last input taken apart; only the first count are in use. */
    struct Entries
    {
        std::vector<Entry> all;
        size_t count = 0;
        std::vector<uint8_t> written;   // the archive last written from them, if any
    };

    inline Entries& storage()
    {
        static auto* entries = new Entries();
        return *entries;
    }

    /** True when an end record closes the first partBytes of the archive, the
        part JUCE's reader is given, as a writer puts it. In other archives
        (entries or a directory offset past the record) JUCE walks back to the
        record 22 bytes at a time, refilling a buffer at each step; byte
        mutations serve those as well as a rebuild would. */
    inline bool recordClosesPart (const uint8_t* data, size_t partBytes)
    {
        constexpr size_t searched = 22 * 8 + 22;

        for (size_t at = partBytes >= 4 ? partBytes - 4 : 0; at + 4 <= partBytes && at + searched >= partBytes; --at)
        {
            if (data[at] == 'P' && data[at + 1] == 'K' && data[at + 2] == 5 && data[at + 3] == 6)
                return true;

            if (at == 0)
                break;
        }

        return false;
    }

    /** Takes the archive apart when its entries hold at most maxBytes in all,
        as its directory says: nothing is inflated for one that holds more. */
    inline bool readEntries (const uint8_t* data, size_t size, Entries& entries, juce::int64 maxBytes)
    {
        entries.count = 0;

        juce::MemoryInputStream in (data, size, false);

        // An archive without its end record has no entries; JUCE's search for it is slow.
        if (! ZipIntegrity::mayHaveDirectory (in) || ! recordClosesPart (data, (size_t) ZipIntegrity::lengthToOpen (in)))
            return false;

        // Opened as the readers open it: one whose record points at no directory has no entries here.
        auto zipFile = ZipIntegrity::openInMemory (data, size);

        if (zipFile == nullptr)
            return false;

        auto& zip = *zipFile;
        juce::int64 total = 0;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            if ((total += zip.getEntry (i)->uncompressedSize) > maxBytes)
                return false;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* info = zip.getEntry (i);
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));

            if (stream == nullptr)
                return false;

            if (entries.count == entries.all.size())
                entries.all.emplace_back();

            auto& entry = entries.all[entries.count++];
            entry.name = info->filename.toStdString();
            entry.crcKnown = false;
            entry.bytes.resize ((size_t) info->uncompressedSize);
            size_t filled = 0;

            while (filled < entry.bytes.size())
            {
                const auto got = stream->read (entry.bytes.data() + filled, (int) (entry.bytes.size() - filled));

                if (got <= 0)
                    break;

                filled += (size_t) got;
            }

            entry.bytes.resize (filled);
        }

        return entries.count > 0;
    }

    inline juce::int64 totalBytes (const Entries& entries)
    {
        juce::int64 total = 0;

        for (size_t i = 0; i < entries.count; ++i)
            total += (juce::int64) entries.all[i].bytes.size();

        return total;
    }

    /** Mutates bytes in place with libFuzzer's own mutations, with room to grow. */
    inline void mutateBytes (std::vector<uint8_t>& bytes, size_t room)
    {
        const auto size = bytes.size();
        bytes.resize (size + room + 1);
        bytes.resize (LLVMFuzzerMutate (bytes.data(), size, bytes.size()));
    }

    /** Writes the entries (indices into entries) as an archive of stored
        entries, laid out as JUCE's writer lays it out; its size, or 0 when it
        does not fit in maxSize. */
    inline size_t writeStored (const Entries& entries, const std::vector<size_t>& order, uint8_t* out, size_t maxSize)
    {
        size_t total = 22;

        for (auto i : order)
        {
            if (entries.all[i].name.size() > 0xffff)
                return 0;

            total += 30 + 46 + 2 * entries.all[i].name.size() + entries.all[i].bytes.size();
        }

        if (total > maxSize || order.size() > 0xffff)
            return 0;

        uint8_t* p = out;
        auto put16 = [&p] (uint32_t v) { *p++ = (uint8_t) v; *p++ = (uint8_t) (v >> 8); };
        auto put32 = [&put16] (uint32_t v) { put16 (v & 0xffff); put16 (v >> 16); };
        auto putBytes = [&p] (const void* bytes, size_t n) { if (n > 0) std::memcpy (p, bytes, n); p += n; };

        constexpr uint32_t dosDate = 1 + (1 << 5) + ((2020 - 1980) << 9);
        std::vector<uint32_t> offsets, crcs;

        auto flagsAndSizes = [&] (const Entry& e, uint32_t crc)
        {
            put16 (10);
            put16 (1 << 11);
            put16 (0);
            put16 (0);
            put16 (dosDate);
            put32 (crc);
            put32 ((uint32_t) e.bytes.size());
            put32 ((uint32_t) e.bytes.size());
            put16 ((uint32_t) e.name.size());
            put16 (0);
        };

        for (auto i : order)
        {
            const auto& e = entries.all[i];
            if (! e.crcKnown)
            {
                e.crc = (uint32_t) ::crc32 (::crc32 (0L, Z_NULL, 0), e.bytes.data(), (uInt) e.bytes.size());
                e.crcKnown = true;
            }

            const auto crc = e.crc;
            offsets.push_back ((uint32_t) (p - out));
            crcs.push_back (crc);
            put32 (0x04034b50);
            flagsAndSizes (e, crc);
            putBytes (e.name.data(), e.name.size());
            putBytes (e.bytes.data(), e.bytes.size());
        }

        const auto directoryStart = (uint32_t) (p - out);

        for (size_t n = 0; n < order.size(); ++n)
        {
            const auto& e = entries.all[order[n]];
            put32 (0x02014b50);
            put16 (0x0014);
            flagsAndSizes (e, crcs[n]);
            put16 (0);
            put16 (0);
            put16 (0);
            put32 (0);
            put32 (offsets[n]);
            putBytes (e.name.data(), e.name.size());
        }

        const auto directoryEnd = (uint32_t) (p - out);
        put32 (0x06054b50);
        put16 (0);
        put16 (0);
        put16 ((uint32_t) order.size());
        put16 ((uint32_t) order.size());
        put32 (directoryEnd - directoryStart);
        put32 (directoryStart);
        put16 (0);
        return (size_t) (p - out);
    }

    /** The same archive with its entries deflated, as other tools write it. */
    inline size_t writeDeflated (const Entries& entries, const std::vector<size_t>& order, uint8_t* out, size_t maxSize)
    {
        juce::ZipFile::Builder builder;

        for (auto i : order)
        {
            const auto& e = entries.all[i];
            // The fastest level: any level reads the same.
            builder.addEntry (new juce::MemoryInputStream (e.bytes.data(), e.bytes.size(), false), 1,
                              juce::String::fromUTF8 (e.name.data(), (int) e.name.size()), juce::Time (2020, 0, 1, 0, 0));
        }

        static auto* written = new juce::MemoryOutputStream (maxSize + 65536);
        written->reset();

        if (! builder.writeToStream (*written, nullptr) || written->getDataSize() > maxSize)
            return 0;

        std::memcpy (out, written->getData(), written->getDataSize());
        return written->getDataSize();
    }

    inline size_t mutate (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
    {
        std::minstd_rand random (seed);
        auto& entries = storage();

        // libFuzzer mutates its own output again several times over: when the
        // input is the archive written last, its entries are already at hand.
        const bool isLastWritten = entries.count > 0 && entries.written.size() == size
                                    && std::memcmp (entries.written.data(), data, size) == 0;
        entries.written.clear();

        if (random() % 4 == 0)
            return LLVMFuzzerMutate (data, size, maxSize);

        // The program writes its files stored; other tools deflate. Entries
        // that could not be stored within maxSize are not taken apart for it.
        const bool deflated = random() % 8 == 0;

        const auto limit = deflated ? maxEntryBytes : juce::jmin (maxEntryBytes, (juce::int64) maxSize);

        if (isLastWritten ? totalBytes (entries) > limit : ! readEntries (data, size, entries, limit))
            return LLVMFuzzerMutate (data, size, maxSize);

        const auto pick = (size_t) random() % entries.count;

        switch (random() % 8)
        {
            case 0:
            {
                auto& entry = entries.all[pick];
                std::vector<uint8_t> name (entry.name.begin(), entry.name.end());
                mutateBytes (name, 16);

                // Names reach JUCE's string code, which must only see well-formed UTF-8 here.
                if (! name.empty() && std::memchr (name.data(), 0, name.size()) == nullptr
                     && isWellFormedUtf8 (name.data(), name.size()))
                    entry.name.assign (name.begin(), name.end());
                break;
            }

            case 1:
                // A second copy of the entry at the end.
                if (entries.count == entries.all.size())
                    entries.all.emplace_back();

                entries.all[entries.count++] = entries.all[pick];
                break;

            case 2:
                // The entry dropped; its storage moves past the ones in use.
                if (entries.count > 1)
                {
                    std::rotate (entries.all.begin() + (std::ptrdiff_t) pick, entries.all.begin() + (std::ptrdiff_t) pick + 1,
                                 entries.all.begin() + (std::ptrdiff_t) entries.count);
                    --entries.count;
                }
                break;

            default:
                mutateBytes (entries.all[pick].bytes, juce::jmin ((size_t) 4096, maxSize));
                entries.all[pick].crcKnown = false;
                break;
        }

        std::vector<size_t> order (entries.count);

        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;

        const auto written = deflated ? writeDeflated (entries, order, data, maxSize)
                                      : writeStored (entries, order, data, maxSize);

        if (written == 0)
            return LLVMFuzzerMutate (data, size, maxSize);

        entries.written.assign (data, data + written);
        return written;
    }
}

/** Defines the custom mutator of a zip-based target. */
#define ORVEK_ZIP_MUTATOR                                                                             \
    extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed) \
    {                                                                                                 \
        return zipmutator::mutate (data, size, maxSize, seed);                                        \
    }
