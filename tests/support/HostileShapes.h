#pragma once

#include "tests/support/HostileFiles.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Shapes of files that broke the program's open paths, built in memory for
// the fuzz seeds and the tests that check those seeds (never kept as files).
namespace shapes
{
    /** The largest hostile file made: a megabyte. */
    constexpr size_t maxHostileFileBytes = 1000000;

    /** The banks of a backup as its entries name them (Mordatrone banks as
        files, Tarqatrone banks as folders): eight single banks A to H, then
        five multi banks M1 to M5. */
    inline const char* backupBankName (int bank)
    {
        static const char* const names[] = { "A", "B", "C", "D", "E", "F", "G", "H", "M1", "M2", "M3", "M4", "M5" };
        return names[bank % 13];
    }

    /** A patch entry that a Tarqatrone reader takes: its folder or piece
        (such as "A/", "U_" or "M1/L_"), the slot in two hex digits, then
        anything up to ".patch". */
    inline std::string patchEntryName (const std::string& prefix, int slot, const std::string& tag = "Bomb")
    {
        return prefix + juce::String::formatted ("%02x", slot).toStdString() + tag + ".patch";
    }

    /** A favourites list whose closing tag hides a run of opening tags behind
        a quote: <list><p></p " + <a> x levels + "></list>. A closing tag ends
        at its first '>', so the parser nests every <a>. */
    inline juce::String quotedClosingTagList (int levels)
    {
        return "<list><p></p \"" + juce::String ("<a>").repeatedString ("<a>", levels) + "\"></list>";
    }

    /** A file name that starts with an overlong UTF-8 form of NUL (C0 80),
        then 200 'A' and the ending: bytes no UTF-8 decoder may accept. */
    inline std::string overlongUtf8FileName (const char* ending = ".tarqa")
    {
        return std::string ("\xc0\x80") + std::string (200, 'A') + ending;
    }

    /** A Mordatrone bank whose every slot's index entry points at one record
        carrying an extension block of blockBytes (1,000,000 by default). */
    inline std::vector<uint8_t> sharedExtensionMordaBank (bool multi, int32_t blockBytes = 1000000)
    {
        return hostile::amplifiedMordaBank (multi, 128, blockBytes);
    }

    /** Bytes followed by a run of zero bytes, made as they are read, so a
        bomb's content is never held whole. */
    class PaddedStream final : public juce::InputStream
    {
    public:
        PaddedStream (std::vector<uint8_t> bytesToRead, juce::int64 paddingBytes)
            : bytes (std::move (bytesToRead)), total ((juce::int64) bytes.size() + paddingBytes) {}

        juce::int64 getTotalLength() override   { return total; }
        bool isExhausted() override             { return position >= total; }
        juce::int64 getPosition() override      { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            position = juce::jlimit ((juce::int64) 0, total, newPosition);
            return true;
        }

        int read (void* destination, int maxBytes) override
        {
            const auto count = (size_t) std::min ((juce::int64) std::max (maxBytes, 0), total - position);
            const auto held = (juce::int64) bytes.size();
            const auto fromBytes = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) count, held - position);
            auto* out = static_cast<uint8_t*> (destination);

            // Whole runs at once: a bomb's padding is a gigabyte.
            if (fromBytes > 0)
                std::memcpy (out, bytes.data() + position, fromBytes);

            if (count > fromBytes)
                std::memset (out + fromBytes, 0, count - fromBytes);
            position += (juce::int64) count;
            return (int) count;
        }

    private:
        std::vector<uint8_t> bytes;
        juce::int64 total, position = 0;
    };

    /** One entry of a bomb: its bytes, then that many zero bytes. */
    struct BombEntry
    {
        juce::String name;
        std::vector<uint8_t> bytes;
        juce::int64 padding = 0;
    };

    /** A zip archive of these entries, deflated: a run of zeros shrinks about
        a thousandfold, so 127 MiB of them fit in a file of 130 KB. */
    inline std::vector<uint8_t> deflatedArchive (const std::vector<BombEntry>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& entry : entries)
            builder.addEntry (new PaddedStream (entry.bytes, entry.padding), 9, entry.name, juce::Time (2024, 0, 1, 0, 0));

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        const auto* data = static_cast<const uint8_t*> (out.getData());
        return { data, data + out.getDataSize() };
    }
}
