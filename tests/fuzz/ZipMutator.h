#pragma once

#include "banks/files/BankFileSupport.h"

#include <juce_core/juce_core.h>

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
namespace zipmutator
{
    struct Entry
    {
        juce::String name;
        std::vector<uint8_t> bytes;
    };

    /** Largest total of entry bytes taken apart; beyond it the input is mutated as bytes. */
    constexpr juce::int64 maxEntryBytes = 8 * 1024 * 1024;

    inline bool readEntries (const uint8_t* data, size_t size, std::vector<Entry>& entries)
    {
        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);
        juce::int64 total = 0;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* info = zip.getEntry (i);
            total += info->uncompressedSize;

            if (total > maxEntryBytes)
                return false;

            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));

            if (stream == nullptr)
                return false;

            juce::MemoryBlock block;
            stream->readIntoMemoryBlock (block, (ssize_t) info->uncompressedSize);
            const auto* bytes = static_cast<const uint8_t*> (block.getData());
            entries.push_back ({ info->filename, std::vector<uint8_t> (bytes, bytes + block.getSize()) });
        }

        return ! entries.empty();
    }

    /** Mutates bytes in place with libFuzzer's own mutations, with room to grow. */
    inline void mutateBytes (std::vector<uint8_t>& bytes, size_t room)
    {
        const auto size = bytes.size();
        bytes.resize (size + room + 1);
        bytes.resize (LLVMFuzzerMutate (bytes.data(), size, bytes.size()));
    }

    inline size_t mutate (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
    {
        std::minstd_rand random (seed);
        std::vector<Entry> entries;

        if (random() % 4 == 0 || ! readEntries (data, size, entries))
            return LLVMFuzzerMutate (data, size, maxSize);

        const auto pick = (size_t) random() % entries.size();
        auto& entry = entries[pick];

        switch (random() % 8)
        {
            case 0:
            {
                const auto* text = entry.name.toRawUTF8();
                std::vector<uint8_t> name (text, text + std::strlen (text));
                mutateBytes (name, 16);

                // Names reach JUCE's string code, which must only see well-formed UTF-8 here.
                if (! name.empty() && std::memchr (name.data(), 0, name.size()) == nullptr
                     && isWellFormedUtf8 (name.data(), name.size()))
                    entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.data()), (int) name.size());
                break;
            }

            case 1:
            {
                auto copy = entry;
                entries.push_back (std::move (copy));
                break;
            }

            case 2:
                if (entries.size() > 1)
                    entries.erase (entries.begin() + (std::ptrdiff_t) pick);
                break;

            default:
                mutateBytes (entry.bytes, juce::jmin ((size_t) 4096, maxSize));
                break;
        }

        // The program writes its files stored; other tools deflate.
        const int level = random() % 8 == 0 ? 6 : 0;
        juce::ZipFile::Builder builder;

        for (const auto& e : entries)
            builder.addEntry (new juce::MemoryInputStream (e.bytes.data(), e.bytes.size(), false), level, e.name,
                              juce::Time (2020, 0, 1, 0, 0));

        // Sized once: growing it step by step costs a dozen large reallocations.
        juce::MemoryOutputStream out (maxSize + 65536);

        if (! builder.writeToStream (out, nullptr) || out.getDataSize() > maxSize)
            return LLVMFuzzerMutate (data, size, maxSize);

        std::memcpy (data, out.getData(), out.getDataSize());
        return out.getDataSize();
    }
}

/** Defines the custom mutator of a zip-based target. */
#define ORVEK_ZIP_MUTATOR                                                                             \
    extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed) \
    {                                                                                                 \
        return zipmutator::mutate (data, size, maxSize, seed);                                        \
    }
