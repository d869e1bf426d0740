#include "link/protocol/SysExFrame.h"

#include <array>
#include <cstring>

namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::array<uint32_t, 256> makeCrcTable() noexcept
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

std::array<uint8_t, 256> makeDecodeTable() noexcept
{
    std::array<uint8_t, 256> table {};
    table.fill (0x3F);   // outside the alphabet: all ones
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t> (alphabet[i])] = static_cast<uint8_t> (i);
    return table;
}

const std::array<uint32_t, 256>& crcTable() noexcept
{
    static const auto table = makeCrcTable();
    return table;
}
}

uint32_t SysExFrame::crc32 (const uint8_t* bytes, std::size_t length) noexcept
{
    const auto& table = crcTable();
    uint32_t reg = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ table[(reg ^ bytes[i]) & 0xFFu];
    return reg;
}

std::string SysExFrame::base64Encode (const uint8_t* bytes, std::size_t length)
{
    std::string text;
    text.reserve ((length + 2) / 3 * 4);

    std::size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = (uint32_t (bytes[i]) << 16) | (uint32_t (bytes[i + 1]) << 8) | bytes[i + 2];
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += alphabet[(group >> 6) & 0x3F];
        text += alphabet[group & 0x3F];
    }

    if (const auto rest = length - i; rest > 0)
    {
        const uint32_t group = (uint32_t (bytes[i]) << 16) | (rest == 2 ? uint32_t (bytes[i + 1]) << 8 : 0u);
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }

    return text;
}

SysExFrame::DecodeStatus SysExFrame::base64Decode (const char* text, std::size_t textLength,
                                                   std::vector<uint8_t>& out, std::size_t maxBytes)
{
    static const auto decodeTable = makeDecodeTable();

    out.clear();
    const auto length = text == nullptr ? 0 : strnlen (text, textLength);

    // A partial last group would take in the terminator and read past it.
    if (length % 4 != 0)
        return DecodeStatus::badTextLength;

    // Padding can only shorten the result, so this bound is safe before decoding.
    if (length / 4 * 3 > maxBytes + 2)
        return DecodeStatus::tooLong;

    out.reserve (length / 4 * 3);

    for (std::size_t i = 0; i < length; i += 4)
    {
        const auto c = reinterpret_cast<const unsigned char*> (text + i);
        const uint32_t group = (uint32_t (decodeTable[c[0]]) << 18) | (uint32_t (decodeTable[c[1]]) << 12)
                             | (uint32_t (decodeTable[c[2]]) << 6) | decodeTable[c[3]];

        out.push_back (static_cast<uint8_t> (group >> 16));
        if (c[2] == '=')
            break;
        out.push_back (static_cast<uint8_t> (group >> 8));
        if (c[3] == '=')
            break;
        out.push_back (static_cast<uint8_t> (group));
    }

    if (out.size() > maxBytes)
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

    std::vector<uint8_t> frame;
    frame.reserve (headerBytes + text.size() + 1);
    frame.insert (frame.end(), header, header + headerBytes);
    frame.insert (frame.end(), text.begin(), text.end());
    frame.push_back (endByte);
    return frame;
}

SysExFrame::DecodeStatus SysExFrame::decodeText (const char* text, std::size_t textLength,
                                                 std::vector<uint8_t>& payload)
{
    payload.clear();

    std::vector<uint8_t> decoded;
    if (const auto status = base64Decode (text, textLength, decoded); status != DecodeStatus::ok)
        return status;

    if (decoded.size() < crcBytes + 2)
        return DecodeStatus::tooShort;

    const uint32_t stored = uint32_t (decoded[0]) | (uint32_t (decoded[1]) << 8)
                          | (uint32_t (decoded[2]) << 16) | (uint32_t (decoded[3]) << 24);
    if (crc32 (decoded.data() + crcBytes, decoded.size() - crcBytes) != stored)
        return DecodeStatus::crcMismatch;

    payload.assign (decoded.begin() + crcBytes, decoded.end());
    return DecodeStatus::ok;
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
