/*
 * Checks and loads a firmware package from a stream into FirmwarePart objects. load clears the
 * object, rewinds the stream and hands it to readFirmwarePackage. That function checks the 91-byte
 * header and takes the model from header bytes 6..8. It then reads 44-byte part headers and their
 * data until fewer than 44 bytes remain. Each part's declared size is checked against its
 * firmwarePartTable row, the running maxPackageBytes total and the bytes the stream still holds
 * before any memory is set aside. When the header names no model, load falls back to the file name
 * through modelFromFileName.
 */
#include "DatFileTarqa.h"

#include "FirmwarePartTable.h"

#include <cstring>

namespace
{
    // The header is 6 magic bytes, then the 3-byte model tail at 6..8; the rest of the 91 bytes is
    // read past without being looked at.
    constexpr int headerBytes = 91;
    // Only used when the stream cannot tell its length, so a false part size grows the block at
    // most one chunk beyond the bytes that really arrived.
    constexpr int readChunkBytes = 1024 * 1024;

    /** Reads until count bytes came or the stream has no more; the number read. */
    int readFully (juce::InputStream& stream, void* dest, int count)
    {
        int filled = 0;

        while (filled < count)
        {
            const auto got = stream.read (static_cast<char*> (dest) + filled, count - filled);

            // A read of 0 or less ends the loop; callers compare the returned count with what they
            // asked for.
            if (got <= 0)
                break;

            filled += got;
        }

        return filled;
    }

    int fail (juce::String* errorText, int result, const char* text)
    {
        if (errorText != nullptr)
            *errorText = text;

        return result;
    }

    /** Reads size bytes into data, growing it as they come when the stream
        cannot say how much it holds. False when the stream ends first. */
    bool readPartData (juce::InputStream& stream, juce::uint32 size, juce::MemoryBlock& data)
    {
        // A negative value means the stream does not know its length, which sends the read down
        // the chunked path below.
        const auto remaining = stream.getNumBytesRemaining();

        if (remaining >= 0)
        {
            // Refused before setSize, so a declared size of 0x5000000 with 1000 bytes left
            // allocates nothing.
            if ((juce::int64) size > remaining)
                return false;

            data.setSize (size);
            return readFully (stream, data.getData(), (int) size) == (int) size;
        }

        size_t filled = 0;

        while (filled < size)
        {
            // For a 2.5 MiB part the chunks are 1 MiB, 1 MiB and 0.5 MiB, each grown into data
            // just before it is read.
            const auto chunk = (int) juce::jmin<size_t> (readChunkBytes, size - filled);
            data.setSize (filled + (size_t) chunk);
            const auto got = readFully (stream, static_cast<char*> (data.getData()) + filled, chunk);
            filled += (size_t) got;

            // A short chunk means the stream ended inside the part; data then holds the bytes read
            // plus the unfilled tail of the last chunk.
            if (got < chunk)
                return false;
        }

        return true;
    }
}

void DatFileTarqa::clear()
{
    parts.clear();
    DatFile::clear();
    // -1 after clear tells an unloaded object from a loaded one whose model is 0.
    model = -1;
}

int DatFileTarqa::load (std::shared_ptr<juce::InputStream> stream)
{
    clear();

    if (stream == nullptr)
    {
        errorText = "The file could not be opened.";
        return 1;
    }

    // readFirmwarePackage reads from the current position, so a stream already read from must be
    // rewound to reach the header.
    stream->setPosition (0);

    int namedModel = 0;

    if (readFirmwarePackage (parts, *stream, &namedModel, &errorText) < 0)
        return 1;

    // Only reached on success; after a failure model keeps the -1 that clear set.
    model = namedModel;

    // A stream without a path keeps model 0.
    if (model == 0 && path.isNotEmpty())
        model = modelFromFileName (path);

    errorText = {};
    loaded = true;
    return 0;
}

int readFirmwarePackage (std::vector<std::unique_ptr<FirmwarePart>>& parts, juce::InputStream& stream,
                         int* model, juce::String* errorText)
{
    parts.clear();

    const auto totalBytes = stream.getTotalLength();

    // getTotalLength is -1 when unknown, which passes here; the running total checked further down
    // still bounds such a stream.
    if (totalBytes > maxPackageBytes)
        return fail (errorText, packageOutOfMemory, "The file is too large to be a firmware package.");

    juce::uint8 header[headerBytes] {};
    const auto headerRead = readFully (stream, header, headerBytes);

    // Only bytes that were read are judged: a short file is refused, not
    // compared against whatever the buffer held.
    if (headerRead < 6 || std::memcmp (header, "K9Pack", 6) != 0)
        return fail (errorText, packageMalformed, "The file is not a firmware package.");

    if (headerRead < headerBytes)
        return fail (errorText, packageMalformed, "The firmware package ends inside its header.");

    if (model != nullptr)
        *model = modelFromPackageTail (header + 6);

    juce::int64 bytesRead = headerBytes;

    for (;;)
    {
        juce::uint8 partHeader[FirmwarePart::headerBytes];

        // A partial part header at the end is treated as the end of the package: 91 + 44 + size +
        // 10 bytes loads one part and ignores the last 10.
        if (readFully (stream, partHeader, FirmwarePart::headerBytes) < FirmwarePart::headerBytes)
            return packageOk;   // fewer than 44 bytes left: the end of the package

        auto part = std::make_unique<FirmwarePart>();
        std::memcpy (part->tag, partHeader, FirmwarePart::textBytes);
        std::memcpy (part->name, partHeader + FirmwarePart::textBytes, FirmwarePart::textBytes);
        // The size is the little-endian 32-bit value at byte 40, after the two 20-byte text
        // fields.
        part->size = juce::ByteOrder::littleEndianInt (partHeader + 2 * FirmwarePart::textBytes);

        if (part->size == 0)
            return fail (errorText, packageMalformed, "The firmware package holds an empty part.");

        const auto row = findFirmwarePart (part->nameText());

        if (row < 0)
            return fail (errorText, packageUnknownPart, "The firmware package holds a part this program does not know.");

        if (firmwarePartTable[row].maxSize < part->size)
            return fail (errorText, packageTooLarge, "A part of the firmware package is too large for its place in the unit.");

        // The running total, e.g. 91 + 44 + 0x1E0000 after one "K9 code" part, bounds a stream of
        // unknown length as well.
        bytesRead += FirmwarePart::headerBytes + (juce::int64) part->size;

        if (bytesRead > maxPackageBytes)
            return fail (errorText, packageOutOfMemory, "The file is too large to be a firmware package.");

        // data.setSize can throw when memory runs out; that is reported as packageOutOfMemory
        // rather than escaping.
        try
        {
            if (! readPartData (stream, part->size, part->data))
                return fail (errorText, packageMalformed, "The firmware package ends inside a part.");
        }
        catch (const std::bad_alloc&)
        {
            return fail (errorText, packageOutOfMemory, "There is not enough memory to read the firmware package.");
        }

        parts.push_back (std::move (part));
    }
}

int modelFromPackageTail (const juce::uint8* tail)
{
    // Compares the 3 bytes at header offset 6 row by row; the first match wins.
    static const struct { char bytes[3]; int model; } tails[] = {
        { { 0, 'P', 'V' }, 1 },
        { { 0, 'B', 'V' }, 2 },
        { { 0, '2', 'C' }, 3 },
        { { 0, '5', 'Z' }, 4 },
        { { 'D', '2', '7' }, 5 },
        { { 'D', 'B', '4' }, 6 },
    };

    for (const auto& row : tails)
        if (std::memcmp (tail, row.bytes, 3) == 0)
            return row.model;

    return 0;
}

int modelFromFileName (const juce::String& path)
{
    // Packages made on Windows may come with a backslash path; either
    // separator ends a folder name.
    const auto name = path.fromLastOccurrenceOf ("\\", false, false)
                          .fromLastOccurrenceOf ("/", false, false);

    // "PV" is tested first, so a name holding both "PV" and "BV" gives 1; the match is
    // case-sensitive.
    if (name.contains ("PV"))
        return 1;

    if (name.contains ("BV"))
        return 2;

    return 0;
}
