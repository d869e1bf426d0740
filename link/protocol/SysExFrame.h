#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** The wire form of every message to and from an instrument of either line:
    F0 00 20 2B 00 6F, the base64 text of [CRC-32/JAMCRC little-endian, payload],
    F7. Pure functions with no state; the request queue and the link use them. */
struct SysExFrame
{
    static constexpr uint8_t header[6] = { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F };
    static constexpr std::size_t headerBytes = 6;
    static constexpr uint8_t endByte = 0xF7;
    static constexpr std::size_t crcBytes = 4;

    /** Largest decoded text (checksum and payload) a received frame may carry. */
    static constexpr std::size_t maxDecodedBytes = 16384;

    enum class DecodeStatus
    {
        ok,
        badTextLength,   // not a whole number of 4-character groups
        tooLong,         // would decode to more than the allowed bytes
        tooShort,        // fewer than 6 bytes: no room for checksum and code
        crcMismatch
    };

    /** CRC-32 with the reflected polynomial 0xEDB88320, preset 0xFFFFFFFF and
        no final inversion (JAMCRC). */
    static uint32_t crc32 (const uint8_t* bytes, std::size_t length) noexcept;

    /** Standard base64 (RFC 4648 alphabet, "=" padding). */
    static std::string base64Encode (const uint8_t* bytes, std::size_t length);

    /** Decodes groups of four characters until a NUL or the end of the text.
        A character outside the alphabet counts as all ones (the checksum then
        rejects the frame); a third character "=" ends decoding after one byte
        of the group, a fourth one after two. Fails without reading past the
        text when its length is not a multiple of four or it would decode to
        more than maxBytes. */
    static DecodeStatus base64Decode (const char* text, std::size_t textLength,
                                      std::vector<uint8_t>& out,
                                      std::size_t maxBytes = maxDecodedBytes);

    /** The complete frame, F0 to F7, for one payload. */
    static std::vector<uint8_t> build (const uint8_t* payload, std::size_t length);
    static std::vector<uint8_t> build (const std::vector<uint8_t>& payload) { return build (payload.data(), payload.size()); }

    /** Checks the text that stood between the header and F7 and gives the
        payload (the bytes after the checksum). The text ends at its first NUL
        or after textLength characters. */
    static DecodeStatus decodeText (const char* text, std::size_t textLength,
                                    std::vector<uint8_t>& payload);

    /** As decodeText, but leaves the checksum in front: on ok the payload is
        decoded from crcBytes on. The receiving path keeps one buffer for
        every frame, so a frame costs no allocation. */
    static DecodeStatus decodeChecked (const char* text, std::size_t textLength,
                                       std::vector<uint8_t>& decoded);

    /** True for a message that is longer than 7 bytes and starts with the header. */
    static bool hasHeader (const uint8_t* message, std::size_t length) noexcept;

    /** The text part of a frame that hasHeader accepts: the bytes after the
        header up to, not including, the last byte. */
    static std::string textOf (const uint8_t* message, std::size_t length);
};
