#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include "firmware/FirmwareContainer.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

/** Builders of synthetic firmware files for the tests and the fuzz seeds.
    Every byte of part data and every field the program does not read is
    seeded filler: these files only have the shape of firmware, and nothing
    in them would run on a unit. */
namespace firmwarefiles
{
    using Bytes = std::vector<juce::uint8>;

    inline Bytes seededBytes (juce::int64 seed, size_t count)
    {
        juce::Random random (seed);
        Bytes bytes (count);

        for (auto& b : bytes)
            b = (juce::uint8) random.nextInt (256);

        return bytes;
    }

    inline void putLE32 (Bytes& out, size_t at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            out[at + (size_t) i] = (juce::uint8) (value >> (8 * i));
    }

    inline void putLE64 (Bytes& out, size_t at, juce::uint64 value)
    {
        for (int i = 0; i < 8; ++i)
            out[at + (size_t) i] = (juce::uint8) (value >> (8 * i));
    }

    inline void appendText (Bytes& out, const std::string& text, size_t fieldBytes)
    {
        for (size_t i = 0; i < fieldBytes; ++i)
            out.push_back (i < text.size() ? (juce::uint8) text[i] : 0);
    }

    inline void appendBytes (Bytes& out, const Bytes& more)   { out.insert (out.end(), more.begin(), more.end()); }

    inline juce::MemoryBlock toBlock (const Bytes& bytes)    { return { bytes.data(), bytes.size() }; }

    /** A package: "K9Pack", the 3-byte model tail, filler up to byte 91,
        then every part's 44-byte header and data, then trailing bytes. */
    struct PackageBuilder
    {
        struct Part
        {
            std::string tag, name;
            Bytes data;
            juce::int64 declaredSize = -1;   // the header's size field; -1 for the data's length
        };

        std::array<juce::uint8, 3> tail { { 0, 'P', 'V' } };
        std::vector<Part> parts;
        Bytes trailing;
        juce::int64 seed = 1;

        /** Adds a part of size seeded bytes. */
        PackageBuilder& addPart (const std::string& name, size_t size, const std::string& tag = {})
        {
            parts.push_back ({ tag, name, seededBytes (seed * 1000 + (juce::int64) parts.size(), size) });
            return *this;
        }

        PackageBuilder& withTail (juce::uint8 a, juce::uint8 b, juce::uint8 c)
        {
            tail = { { a, b, c } };
            return *this;
        }

        Bytes build() const
        {
            Bytes out { 'K', '9', 'P', 'a', 'c', 'k', tail[0], tail[1], tail[2] };
            appendBytes (out, seededBytes (seed, 82));

            for (const auto& part : parts)
            {
                appendText (out, part.tag, 20);
                appendText (out, part.name, 20);
                out.resize (out.size() + 4);
                putLE32 (out, out.size() - 4, part.declaredSize >= 0 ? (juce::uint32) part.declaredSize
                                                                     : (juce::uint32) part.data.size());
                appendBytes (out, part.data);
            }

            appendBytes (out, trailing);
            return out;
        }
    };

    /** A container: the 72-byte header, the index section with its offset
        table and entries, then the item section with its offset table and
        items. Lengths, the byte sum and the digests are filled in. */
    struct ContainerBuilder
    {
        struct Entry
        {
            std::string unitName;
            std::vector<std::pair<juce::uint32, juce::uint32>> pairs { { 0, 0xFFFFFFFF } };
            bool badDigest = false;
            size_t extraBytes = 0;   // bytes after the entry, so its size disagrees with its pair count
        };

        std::vector<Entry> entries;
        std::vector<Bytes> items;
        juce::int64 seed = 7;

        ContainerBuilder& addEntry (const std::string& unitName, size_t pairCount = 1)
        {
            Entry entry;
            entry.unitName = unitName;
            entry.pairs.clear();

            for (size_t i = 0; i < pairCount; ++i)
                entry.pairs.emplace_back ((juce::uint32) i, i % 2 == 0 ? 0xFFFFFFFF : (juce::uint32) (i + 1));

            entries.push_back (entry);
            return *this;
        }

        ContainerBuilder& addItem (size_t size)
        {
            items.push_back (seededBytes (seed * 100 + (juce::int64) items.size(), size));
            return *this;
        }

        static Bytes entryBytes (const Entry& entry, juce::int64 seed)
        {
            Bytes out;
            appendText (out, entry.unitName, 16);
            appendBytes (out, seededBytes (seed, 40));
            out.resize (out.size() + 4);
            putLE32 (out, 56, (juce::uint32) entry.pairs.size());

            for (const auto& pair : entry.pairs)
            {
                out.resize (out.size() + 8);
                putLE32 (out, out.size() - 8, pair.first);
                putLE32 (out, out.size() - 4, pair.second);
            }

            // The digest is worked out here with JUCE's one-shot MD5, apart
            // from the reader's own digest code.
            Bytes digested (out);
            digested.insert (digested.end(), containerCheckValue, containerCheckValue + 4);
            const auto digest = juce::MD5 (digested.data(), digested.size()).getRawChecksumData();
            const auto* d = static_cast<const juce::uint8*> (digest.getData());
            out.insert (out.end(), d, d + 16);

            if (entry.badDigest)
                out[out.size() - 1] ^= 0x5A;

            appendBytes (out, seededBytes (seed + 1, 16 + entry.extraBytes));
            return out;
        }

        /** Where slot i of the index's offset table lies in the file. */
        static size_t indexOffsetSlot (size_t i)     { return 72 + 16 + 8 * i; }

        /** Where the index section's count and length lie in the file. */
        static constexpr size_t indexCountAt = 72 + 4;
        static constexpr size_t indexLengthAt = 72 + 8;

        Bytes build() const
        {
            Bytes index (16 + 8 * entries.size());
            putLE32 (index, 0, 0x58444E49);
            putLE32 (index, 4, (juce::uint32) entries.size());

            for (size_t i = 0; i < entries.size(); ++i)
            {
                putLE64 (index, 16 + 8 * i, index.size());
                appendBytes (index, entryBytes (entries[i], seed + 10 * (juce::int64) i));
            }

            putLE64 (index, 8, index.size() - 16);

            Bytes itemSection (16 + 8 * items.size());
            putLE32 (itemSection, 4, (juce::uint32) items.size());

            for (size_t i = 0; i < items.size(); ++i)
            {
                putLE64 (itemSection, 16 + 8 * i, itemSection.size());
                appendBytes (itemSection, items[i]);
            }

            putLE64 (itemSection, 8, itemSection.size() - 16);

            Bytes out = seededBytes (seed, 72);
            appendBytes (out, index);
            appendBytes (out, itemSection);
            resum (out);
            return out;
        }

        /** Sets the header's data length and byte sum to match the bytes, so a
            test that changed a field sees the check it aimed at. */
        static void resum (Bytes& file)
        {
            juce::uint32 sum = 0;

            for (size_t i = 72; i < file.size(); ++i)
                sum += file[i];

            putLE32 (file, 60, sum);
            putLE64 (file, 64, file.size() - 72);
        }
    };
}
