#include "link/protocol/SysExFrame.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable
{
    uint8_t values[256] {};

    constexpr DecodeTable()
    {
        // A character outside the alphabet counts as all ones.
        for (auto& v : values)
            v = 63;
        for (int i = 0; i < 64; ++i)
            values[static_cast<uint8_t> (alphabet[i])] = static_cast<uint8_t> (i);
    }
};

constexpr DecodeTable decodeTable;

uint8_t valueOf (char c) noexcept
{
    return decodeTable.values[static_cast<uint8_t> (c)];
}
}

uint32_t SysExFrame::crc32 (const uint8_t* bytes, std::size_t length) noexcept
{
    // The frame's checksum is the complement of the common CRC-32.
    uLong crc = ::crc32 (0L, Z_NULL, 0);

    for (std::size_t done = 0; done < length;)
    {
        const auto chunk = static_cast<uInt> (std::min<std::size_t> (length - done, 1u << 30));
        crc = ::crc32 (crc, bytes + done, chunk);
        done += chunk;
    }

    return ~static_cast<uint32_t> (crc);
}

std::string SysExFrame::base64Encode (const uint8_t* bytes, std::size_t length)
{
    return juce::Base64::toBase64 (bytes, length).toStdString();
}

SysExFrame::DecodeStatus SysExFrame::base64Decode (const char* text, std::size_t textLength,
                                                   std::vector<uint8_t>& out, std::size_t maxBytes)
{
    out.clear();
    const auto length = text == nullptr ? 0 : strnlen (text, textLength);

    // A partial last group would take in the terminator and read past it.
    if (length % 4 != 0)
        return DecodeStatus::badTextLength;

    // Padding can only shorten the result, so this bound is safe before decoding.
    if (length / 4 * 3 > maxBytes + 2)
        return DecodeStatus::tooLong;

    // The frame's own reading of a text, in one pass through a table:
    // decoding ends with the first group that holds padding, and a character
    // outside the alphabet (padding at the start of a group included) counts
    // as all ones, which the checksum then rejects.
    out.resize (length / 4 * 3);
    std::size_t written = 0;

    for (std::size_t i = 0; i < length; i += 4)
    {
        const auto* group = text + i;
        const bool padThird = group[2] == '=';
        const bool padFourth = padThird || group[3] == '=';

        const auto a = valueOf (group[0]);
        const auto b = valueOf (group[1]);
        const auto c = padThird ? uint8_t (0) : valueOf (group[2]);
        const auto d = padFourth ? uint8_t (0) : valueOf (group[3]);

        out[written++] = static_cast<uint8_t> ((a << 2) | (b >> 4));
        if (! padThird)
            out[written++] = static_cast<uint8_t> ((b << 4) | (c >> 2));
        if (! padFourth)
            out[written++] = static_cast<uint8_t> ((c << 6) | d);

        if (padFourth)
            break;
    }

    out.resize (written);

    if (written > maxBytes)
    {
        out.clear();
        return DecodeStatus::tooLong;
    }

    return DecodeStatus::ok;
}

std::vector<uint8_t> SysExFrame::build (const uint8_t* payload, std::size_t length)
{
    std::vector<uint8_t> checked (crcBytes + length);
    const auto crc = crc32 (payload, length);
    for (std::size_t i = 0; i < crcBytes; ++i)
        checked[i] = static_cast<uint8_t> (crc >> (8 * i));
    if (length > 0)
        std::memcpy (checked.data() + crcBytes, payload, length);

    const auto text = base64Encode (checked.data(), checked.size());

    // Sized once and filled: g++ 12 misreads chained inserts into a reserved vector when optimising.
    std::vector<uint8_t> frame (headerBytes + text.size() + 1);
    std::copy (header, header + headerBytes, frame.begin());
    std::copy (text.begin(), text.end(), frame.begin() + static_cast<std::ptrdiff_t> (headerBytes));
    frame.back() = endByte;
    return frame;
}

SysExFrame::DecodeStatus SysExFrame::decodeChecked (const char* text, std::size_t textLength,
                                                    std::vector<uint8_t>& decoded)
{
    if (const auto status = base64Decode (text, textLength, decoded); status != DecodeStatus::ok)
        return status;

    if (decoded.size() < crcBytes + 2)
        return DecodeStatus::tooShort;

    const uint32_t stored = uint32_t (decoded[0]) | (uint32_t (decoded[1]) << 8)
                          | (uint32_t (decoded[2]) << 16) | (uint32_t (decoded[3]) << 24);
    if (crc32 (decoded.data() + crcBytes, decoded.size() - crcBytes) != stored)
        return DecodeStatus::crcMismatch;

    return DecodeStatus::ok;
}

SysExFrame::DecodeStatus SysExFrame::decodeText (const char* text, std::size_t textLength,
                                                 std::vector<uint8_t>& payload)
{
    payload.clear();

    std::vector<uint8_t> decoded;
    const auto status = decodeChecked (text, textLength, decoded);
    if (status == DecodeStatus::ok)
        payload.assign (decoded.begin() + crcBytes, decoded.end());
    return status;
}

bool SysExFrame::hasHeader (const uint8_t* message, std::size_t length) noexcept
{
    return message != nullptr && length > 7 && std::memcmp (message, header, headerBytes) == 0;
}

std::string SysExFrame::textOf (const uint8_t* message, std::size_t length)
{
    if (! hasHeader (message, length))
        return {};
    return std::string (reinterpret_cast<const char*> (message + headerBytes), length - headerBytes - 1);
}
