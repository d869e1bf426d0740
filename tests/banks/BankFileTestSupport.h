/*
 * Test helpers for bank files. They build seeded random patch bytes for both lines and random
 * extension blocks, so a test can rebuild any expected patch from its seed. They compare the slots
 * of two banks or multi banks and report each differing slot through a scoped trace. They also
 * unpack or pack zip archives in memory and turn memory blocks or files into byte vectors.
 * TempFolder gives each test a fresh directory, removed with everything in it when the object goes
 * out of scope.
 */
#pragma once

#include "banks/model/MultiTarqaDat.h"
#include "banks/state/SharedState.h"
#include "banks/model/TarqaDat.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <vector>

namespace banktest
{
    using Bytes = std::vector<uint8_t>;

    /** A fresh folder under the test run's temporary HOME, removed afterwards. */
    struct TempFolder
    {
        /* createTempFile only picks an unused name in the temporary folder; createDirectory then
           makes that name the test's folder. */
        TempFolder() : folder (juce::File::createTempFile ("bankfiles"))  { folder.createDirectory(); }
        ~TempFolder()                                                     { folder.deleteRecursively(); }
        juce::File operator/ (const char* name) const                     { return folder.getChildFile (name); }
        juce::File folder;
    };

    /** Patch bytes that differ per seed; the Tarqatrone name goes to byte 5. */
    inline Bytes tarqaPatch (int seed, const char* name, int length = 2786)
    {
        /* A seeded juce::Random makes the bytes depend only on seed and length, so equal seeds
           give equal patches in writer and checker. */
        juce::Random random (seed);
        Bytes bytes ((size_t) length);

        for (auto& b : bytes)
            b = (uint8_t) random.nextInt (256);

        /* The name is cut to at most 16 characters and to length - 6, so its terminating zero
           always lands inside the buffer: with length 10 at most 4 characters fit and the zero
           goes to byte 9. */
        if (length > 5)
        {
            const auto nameLength = juce::jmin ((int) std::strlen (name), 16, length - 6);
            std::memcpy (bytes.data() + 5, name, (size_t) nameLength);
            bytes[5 + (size_t) nameLength] = 0;
        }

        return bytes;
    }

    /** Mordatrone patch bytes as the bank stores them (ends of the three text fields zero). */
    inline Bytes mordaPatch (int seed, int length = 5120)
    {
        juce::Random random (seed);
        Bytes bytes ((size_t) length);

        for (auto& b : bytes)
            b = (uint8_t) random.nextInt (256);

        /* Each of bytes 23, 43 and 63 is zeroed only if it lies inside the patch; a 40-byte patch
           gets just byte 23 zeroed. */
        for (int end : { 23, 43, 63 })
            if (end < length)
                bytes[(size_t) end] = 0;

        return bytes;
    }

    /* blockLength is always the extra length plus 12, so extraLength 100 gives blockLength 112;
       word1 and word2 are random but follow the seed. */
    inline PatchExtension makeExtension (int seed, uint32_t extraLength)
    {
        juce::Random random (seed);
        PatchExtension extension;
        extension.blockLength = extraLength + 12;
        extension.word1 = (uint32_t) random.nextInt();
        extension.word2 = (uint32_t) random.nextInt();
        extension.extraLength = extraLength;
        extension.extra = std::make_unique<uint8_t[]> (extraLength);

        for (uint32_t i = 0; i < extraLength; ++i)
            extension.extra[i] = (uint8_t) random.nextInt (256);

        return extension;
    }

    /* An unused slot compares as empty whatever its data pointer still holds, so leftovers in an
       emptied slot never count as a difference. */
    template <class Slot>
    Bytes slotBytes (const Slot& slot)
    {
        if (slot.used == 0)
            return {};

        return Bytes (slot.data, slot.data + slot.length);
    }

    /** The extra bytes of an extension block. */
    inline Bytes extensionBytes (const PatchExtension& extension)
    {
        if (! extension.isPresent())
            return {};

        return Bytes (extension.extra.get(), extension.extra.get() + extension.extraLength);
    }

    /** Every slot of both lines (and every extension) of two banks is the same. */
    inline void expectSameSlots (const TarqaDat& a, const TarqaDat& b)
    {
        for (int s = 0; s < 128; ++s)
        {
            SCOPED_TRACE ("slot " + std::to_string (s));
            EXPECT_EQ (slotBytes (a.tarqaSlots[s]), slotBytes (b.tarqaSlots[s]));
            EXPECT_EQ (slotBytes (a.mordaSlots[s]), slotBytes (b.mordaSlots[s]));
            EXPECT_EQ (a.extensions[s].isPresent(), b.extensions[s].isPresent());

            /* Fields are compared only when both blocks are present; a mismatch in presence is
               already reported just above. */
            if (a.extensions[s].isPresent() && b.extensions[s].isPresent())
            {
                EXPECT_EQ (a.extensions[s].blockLength, b.extensions[s].blockLength);
                EXPECT_EQ (a.extensions[s].word1, b.extensions[s].word1);
                EXPECT_EQ (a.extensions[s].word2, b.extensions[s].word2);
                EXPECT_EQ (extensionBytes (a.extensions[s]), extensionBytes (b.extensions[s]));
            }
        }
    }

    inline void expectSameMultis (const MultiTarqaDat& a, const MultiTarqaDat& b)
    {
        for (int s = 0; s < 128; ++s)
        {
            SCOPED_TRACE ("multi " + std::to_string (s));
            EXPECT_EQ (slotBytes (a.tarqaMultiSlots[s]), slotBytes (b.tarqaMultiSlots[s]));
            EXPECT_EQ (slotBytes (a.mordaMultiSlots[s]), slotBytes (b.mordaMultiSlots[s]));
        }

        /* Both parts of a multi bank are full single banks, so they are checked slot by slot with
           the extensions, after the multi records. */
        expectSameSlots (a.upperPart, b.upperPart);
        expectSameSlots (a.lowerPart, b.lowerPart);
    }

    /** The entries of a zip archive by name, in archive order. */
    inline std::vector<std::pair<juce::String, juce::MemoryBlock>> zipEntries (const juce::MemoryBlock& archive)
    {
        juce::MemoryInputStream in (archive, false);
        juce::ZipFile zip (in);
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            /* An entry that cannot be opened is still listed, with an empty block, so the list
               keeps one pair per directory entry in archive order. */
            std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
            juce::MemoryBlock bytes;

            if (entry != nullptr)
                entry->readIntoMemoryBlock (bytes);

            entries.emplace_back (zip.getEntry (i)->filename, bytes);
        }

        return entries;
    }

    /* The builder writes the whole archive into the memory block, with no progress callback; the
       stream is flushed so all its bytes are in the block before it is returned. */
    inline juce::MemoryBlock archiveOf (juce::ZipFile::Builder& builder)
    {
        juce::MemoryBlock archive;
        juce::MemoryOutputStream out (archive, false);
        builder.writeToStream (out, nullptr);
        out.flush();
        return archive;
    }

    inline Bytes toBytes (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const uint8_t*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    inline Bytes fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return toBytes (block);
    }
}
