#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The decoded bytes of a frame after its checksum: u16 little-endian command
    code, then the arguments (as a rule a bank byte and a slot byte), then data.
    A small builder and reader around a byte vector. */
class SysExPayload
{
public:
    SysExPayload() = default;
    explicit SysExPayload (int code)                 { appendU16 (code); }
    explicit SysExPayload (std::vector<uint8_t> raw) : bytes (std::move (raw)) {}

    SysExPayload& appendByte (int value)             { bytes.push_back (static_cast<uint8_t> (value)); return *this; }
    SysExPayload& appendU16 (int value)              { appendByte (value & 0xFF); return appendByte ((value >> 8) & 0xFF); }
    SysExPayload& appendBytes (const void* data, std::size_t length);
    SysExPayload& appendBytes (const std::vector<uint8_t>& data) { return appendBytes (data.data(), data.size()); }

    /** The command code; -1 when the payload is shorter than the code. */
    int code() const noexcept                        { return codeOf (bytes.data(), bytes.size()); }

    const uint8_t* data() const noexcept             { return bytes.data(); }
    std::size_t size() const noexcept                { return bytes.size(); }
    const std::vector<uint8_t>& raw() const noexcept { return bytes; }

    static int codeOf (const uint8_t* payload, std::size_t length) noexcept
    {
        return length < 2 ? -1 : payload[0] | (payload[1] << 8);
    }

private:
    std::vector<uint8_t> bytes;
};
