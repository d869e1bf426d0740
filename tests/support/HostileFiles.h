#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Shapes of hostile files, built in memory for the tests and the fuzz seeds
// (no hostile file is ever kept in the repository).
namespace hostile
{
    inline void appendInt32LE (std::vector<uint8_t>& out, int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((uint8_t) ((uint32_t) value >> (8 * i)));
    }

    /** Elements nested levels deep: <a><a>...</a></a>. */
    inline juce::String nestedXml (int levels, const char* tag = "a")
    {
        const juce::String open = juce::String ("<") + tag + ">", close = juce::String ("</") + tag + ">";
        return open.repeatedString (open, levels) + close.repeatedString (close, levels);
    }

    /** The closing tag that quotes what follows: JUCE's parser ends a closing
        tag at its first '>', so levels elements open after it:
        <list><p></p "<a><a>...<a>"></list>. */
    inline juce::String quotedClosingTagXml (int levels)
    {
        return "<list><p></p \"" + juce::String ("<a>").repeatedString ("<a>", levels) + "\"></list>";
    }

    /** An unknown entity whose name is elements: the parser reads the name
        as markup, levels deep: <list>&<a><a>...;</list>. */
    inline juce::String entityNestedXml (int levels)
    {
        return "<list>&" + juce::String ("<a>").repeatedString ("<a>", levels) + ";</list>";
    }

    /** A processing instruction before text inside an element: the parser
        goes round one loop for ever. */
    inline juce::String processingInstructionBeforeTextXml()
    {
        return "<Config><?x?>text</Config>";
    }

    /** count '&' without a ';' after them: each one makes the parser scan the
        rest of the text again. */
    inline juce::String ampersandRunXml (int count)
    {
        return "<Config>" + juce::String ("&").repeatedString ("&", count) + "</Config>";
    }

    /** One Mordatrone patch record: 5120 patch bytes and an extension block
        of blockBytes (its first word says so); none when blockBytes is 0. */
    inline std::vector<uint8_t> largeMordaRecord (int32_t blockBytes)
    {
        std::vector<uint8_t> record (5120, 0x11);

        if (blockBytes < 12)
            return record;

        appendInt32LE (record, blockBytes);
        appendInt32LE (record, 1);
        appendInt32LE (record, 2);
        record.resize (record.size() + (size_t) blockBytes - 12, 0x5a);
        return record;
    }

    /** The header of a Mordatrone bank file whose index holds `entries`
        entries; the index and the data follow it. */
    inline std::vector<uint8_t> mordaBankHeader (bool multi, int entries)
    {
        std::vector<uint8_t> out (16, 0);
        std::memcpy (out.data(), multi ? "MORDAMULTIBANK" : "MORDASINGLEBANK", multi ? 14 : 15);
        appendInt32LE (out, 0);
        out.push_back (0);
        appendInt32LE (out, entries);
        appendInt32LE (out, 29 + entries * (multi ? 28 : 12));
        return out;
    }

    /** A Mordatrone bank file whose index holds `entries` entries spread over
        every slot, all pointing at the one large record; multi entries point
        all three pieces at it (the multi record at its first 256 bytes). */
    inline std::vector<uint8_t> amplifiedMordaBank (bool multi, int entries, int32_t blockBytes)
    {
        const auto record = largeMordaRecord (blockBytes);
        auto out = mordaBankHeader (multi, entries);

        for (int i = 0; i < entries; ++i)
        {
            const auto length = (int32_t) record.size();
            const std::vector<int32_t> entry = multi ? std::vector<int32_t> { i % 128, 0, 256, 0, length, 0, length }
                                                     : std::vector<int32_t> { i % 128, 0, length };

            for (auto field : entry)
                appendInt32LE (out, field);
        }

        out.insert (out.end(), record.begin(), record.end());
        return out;
    }

    /** A Mordatrone bank whose every slot's index entry points at one record
        with a large extension block: copied per slot it would cost 128 (or
        256 in a multi) times the block. */
    inline std::vector<uint8_t> sharedExtensionMordaBank (bool multi, int32_t blockBytes = 1000000)
    {
        return amplifiedMordaBank (multi, 128, blockBytes);
    }

    /** A Mordatrone single bank whose 128 records all have an extension
        block of blockBytes and overlap, each starting 4 bytes after the one
        before: the data area repeats the block length, so every record's
        block header is valid, and the file is little larger than one record. */
    inline std::vector<uint8_t> overlappingExtensionMordaBank (int32_t blockBytes = 1000000)
    {
        const int32_t recordBytes = 5120 + blockBytes;
        auto out = mordaBankHeader (false, 128);

        for (int slot = 0; slot < 128; ++slot)
            for (auto field : { slot, slot * 4, recordBytes })
                appendInt32LE (out, field);

        for (int word = 0; word < (recordBytes + 128 * 4) / 4; ++word)
            appendInt32LE (out, blockBytes);

        return out;
    }

    /** A bank file name that starts with an overlong UTF-8 form of NUL (C0 80),
        as bytes: JUCE builds a string from it with a copy sized for the
        decoded characters and overruns it. */
    inline std::string overlongUtf8FileName()
    {
        return std::string ("\xc0\x80") + std::string (200, 'A') + ".tarqa";
    }

    /** Creates a one-byte file at a path given as raw bytes, which JUCE could
        not name; false when the system refuses it. */
    inline bool createFileAtPath (const std::string& path)
    {
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const bool written = ::write (fd, "x", 1) == 1;
        return ::close (fd) == 0 && written;
    }

    /** Creates a one-byte file in folder whose name is the raw bytes given. */
    inline bool createFileNamed (const juce::File& folder, const std::string& nameBytes)
    {
        return createFileAtPath (folder.getFullPathName().toStdString() + "/" + nameBytes);
    }

    /** Removes folder and everything in it, names that are not text included
        (JUCE's own removal lists the folder and breaks on them). */
    inline bool removeTree (const juce::File& folder)
    {
        std::error_code error;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
        return ! error;
    }
}
