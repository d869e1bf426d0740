#pragma once

#include "support/HostileFiles.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Mordatrone bank files and backups written byte by byte, apart from the
// program's writers, so that what the program reads and writes can be
// compared with a file it did not make.
namespace mordabytes
{
    using Bytes = std::vector<uint8_t>;

    inline void appendLE (Bytes& out, uint32_t value)
    {
        hostile::appendInt32LE (out, (int32_t) value);
    }

    /** length bytes that differ per seed, with name in the 20-byte name field
        at byte 4 and zeros at the ends of the three text fields. */
    inline Bytes recordBytes (const juce::String& name, int seed, int length)
    {
        juce::Random random (seed * 7919 + length);
        Bytes bytes ((size_t) length);

        for (auto& b : bytes)
            b = (uint8_t) random.nextInt (256);

        std::memset (bytes.data() + 4, 0, 20);
        std::memcpy (bytes.data() + 4, name.toRawUTF8(), (size_t) juce::jmin (19, (int) name.getNumBytesAsUTF8()));
        bytes[43] = bytes[63] = 0;
        return bytes;
    }

    /** A patch record as the instrument makes one: 5120 patch bytes named
        "P<seed>", then, for blockBytes of 13 or more, a block whose first
        word says its length. */
    inline Bytes patchRecord (int seed, uint32_t blockBytes)
    {
        auto record = recordBytes ("P" + juce::String (seed), seed, 5120);

        if (blockBytes > 12)
        {
            appendLE (record, blockBytes);
            appendLE (record, 0x1000u + (uint32_t) seed);
            appendLE (record, 0x2000u + (uint32_t) seed);
            juce::Random random (seed);

            for (uint32_t i = 12; i < blockBytes; ++i)
                record.push_back ((uint8_t) random.nextInt (256));
        }

        return record;
    }

    /** Slot s's records: a single bank's patch record, or a multi's record
        (256 bytes) and its upper and lower part's patch records. */
    inline std::vector<Bytes> slotRecords (bool multi, int slot, uint32_t blockBytes)
    {
        std::vector<Bytes> records;

        if (multi)
            records.push_back (recordBytes ("M" + juce::String (slot), 500 + slot, 256));

        for (int part = 0; part < (multi ? 2 : 1); ++part)
            records.push_back (patchRecord (slot + 1000 * part, blockBytes));

        return records;
    }

    /** A bank file with slots 0 to count - 1 used (slotRecords), slot s's
        patches with blocks (s) bytes of block. recordAt gets where each
        slot's first record starts in the file. */
    inline Bytes bankFile (bool multi, const std::function<uint32_t (int)>& blocks, int count = 128,
                           std::vector<size_t>* recordAt = nullptr)
    {
        const int entryBytes = multi ? 28 : 12;
        Bytes index, data;

        for (int slot = 0; slot < count; ++slot)
        {
            appendLE (index, (uint32_t) slot);

            if (recordAt != nullptr)
                recordAt->push_back (29 + (size_t) (count * entryBytes) + data.size());

            for (const auto& record : slotRecords (multi, slot, blocks (slot)))
            {
                appendLE (index, (uint32_t) data.size());
                appendLE (index, (uint32_t) record.size());
                data.insert (data.end(), record.begin(), record.end());
            }
        }

        auto file = hostile::mordaBankHeader (multi, count);
        file.insert (file.end(), index.begin(), index.end());
        file.insert (file.end(), data.begin(), data.end());
        return file;
    }

    /** A Mordatrone backup that holds one bank under its entry name ("A", "M1"). */
    inline juce::MemoryBlock backupWith (const juce::String& entry, const Bytes& bank)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (bank.data(), bank.size(), true), 0, entry, {});
        builder.addEntry (new juce::MemoryInputStream ("2025-01-01T00:00:00.000+00:00", 29, true), 0, "timestamp", {});
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** The bytes of an archive's entry; empty when it has none of that name. */
    inline juce::MemoryBlock entryOf (const juce::File& archive, const juce::String& name)
    {
        juce::ZipFile zip (archive);
        juce::MemoryBlock bytes;

        if (const auto* entry = zip.getEntry (name))
            if (std::unique_ptr<juce::InputStream> in { zip.createStreamForEntry (*entry) })
                in->readIntoMemoryBlock (bytes);

        return bytes;
    }
}
