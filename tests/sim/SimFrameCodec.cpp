/*
 * Encodes a payload as a frame: the fixed header bytes, then base64 text of a four-byte
 * little-endian JAMCRC followed by the payload, then 0xF7. Decoding refuses any frame whose
 * header, text or checksum does not match. FrameCutter buffers raw stream bytes and yields each
 * complete F0..F7 span for decodeFrame.
 */
#include "SimFrameCodec.h"

#include <algorithm>
#include <string>

namespace SimFrameCodec
{
namespace
{
const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const uint8_t frameHeader[] = { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F };

// Each byte shifts eight bits into the accumulator, and every full six bits leave as one symbol.
// For bytes 4D 61 this yields T and W and leaves the four bits 0001, which are padded to E; one
// '=' then rounds the text to "TWE=".
std::string toBase64 (const Bytes& bytes)
{
    std::string text;
    uint32_t accumulator = 0;
    int bits = 0;
    for (auto byte : bytes)
    {
        accumulator = (accumulator << 8) | byte;
        bits += 8;
        while (bits >= 6)
        {
            bits -= 6;
            text += symbols[(accumulator >> bits) & 0x3F];
        }
    }
    if (bits > 0)
        text += symbols[(accumulator << (6 - bits)) & 0x3F];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

// Reverses toBase64 by taking six bits per symbol and giving out a byte whenever eight are held.
// Bits left over at the end are dropped, so "TWE=" gives back 4D 61.
std::optional<Bytes> fromBase64 (const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;

    Bytes bytes;
    uint32_t accumulator = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '=')
        {
            // Padding only at the end, at most two characters.
            if (text.size() - i > 2)
                return std::nullopt;
            ++padding;
            continue;
        }
        // Any symbol that follows padding is refused.
        if (padding > 0)
            return std::nullopt;

        const auto position = symbols.find (c);
        if (position == std::string::npos)
            return std::nullopt;

        accumulator = (accumulator << 6) | static_cast<uint32_t> (position);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes.push_back (static_cast<uint8_t> (accumulator >> bits));
        }
    }
    return bytes;
}
}

uint32_t jamCrc (const uint8_t* bytes, std::size_t length)
{
    // Reflected CRC-32 computed one bit at a time: 0u - (crc & 1u) is all ones when the low bit is
    // set, so the polynomial is folded in only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;   // JAMCRC: no final inversion
}

Bytes encodeFrame (const Bytes& payload, bool corruptCrc)
{
    auto crc = jamCrc (payload.data(), payload.size());
    // Inverting the stored CRC guarantees a mismatch on decode.
    if (corruptCrc)
        crc = ~crc;

    Bytes checked;
    for (int i = 0; i < 4; ++i)
        checked.push_back (static_cast<uint8_t> (crc >> (8 * i)));
    checked.insert (checked.end(), payload.begin(), payload.end());

    Bytes frame (std::begin (frameHeader), std::end (frameHeader));
    // Base64 text stays below 0x80, so no F0 or F7 can appear inside the body, and the cutters can
    // find frame boundaries by byte search alone.
    const auto text = toBase64 (checked);
    frame.insert (frame.end(), text.begin(), text.end());
    frame.push_back (0xF7);
    return frame;
}

std::optional<Bytes> decodeFrame (const Bytes& frame)
{
    // More than seven bytes means the six header bytes, the end byte and at least one character of
    // text.
    if (frame.size() <= 7 || ! std::equal (std::begin (frameHeader), std::end (frameHeader), frame.begin())
        || frame.back() != 0xF7)
        return std::nullopt;

    const std::string text (frame.begin() + 6, frame.end() - 1);
    auto checked = fromBase64 (text);
    // Six bytes is the fewest accepted: four of checksum and at least two of payload for the code.
    if (! checked || checked->size() < 6)
        return std::nullopt;

    const uint32_t stored = uint32_t ((*checked)[0]) | (uint32_t ((*checked)[1]) << 8)
                          | (uint32_t ((*checked)[2]) << 16) | (uint32_t ((*checked)[3]) << 24);
    if (jamCrc (checked->data() + 4, checked->size() - 4) != stored)
        return std::nullopt;

    return Bytes (checked->begin() + 4, checked->end());
}

void FrameCutter::append (const uint8_t* bytes, std::size_t length)
{
    pending.insert (pending.end(), bytes, bytes + length);
}

std::optional<Bytes> FrameCutter::next()
{
    const auto start = std::find (pending.begin(), pending.end(), uint8_t (0xF0));
    if (start == pending.end())
    {
        pending.clear();
        return std::nullopt;
    }

    // Bytes before the start are dropped for good. If the end has not arrived yet, the partial
    // frame stays for the next append.
    pending.erase (pending.begin(), start);
    const auto end = std::find (pending.begin(), pending.end(), uint8_t (0xF7));
    if (end == pending.end())
        return std::nullopt;

    Bytes frame (pending.begin(), end + 1);
    pending.erase (pending.begin(), end + 1);
    return frame;
}
}
