#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/** The simulated instrument's own frame codec, written separately from the
    program's so that a fault shared by both sides cannot pass unseen:
    bit-by-bit CRC, a bit-accumulator base64. */
namespace SimFrameCodec
{
    using Bytes = std::vector<uint8_t>;

    uint32_t jamCrc (const uint8_t* bytes, std::size_t length);

    /** The whole frame F0 .. F7; corruptCrc flips the stored checksum. */
    Bytes encodeFrame (const Bytes& payload, bool corruptCrc = false);

    /** The payload of a complete frame, or nothing when its header, text or
        checksum is wrong. */
    std::optional<Bytes> decodeFrame (const Bytes& frame);

    /** Cuts a byte stream into frames from F0 to F7, as the unit's serial side
        does; bytes outside a frame are dropped. */
    class FrameCutter
    {
    public:
        void append (const uint8_t* bytes, std::size_t length);
        std::optional<Bytes> next();

    private:
        Bytes pending;
    };
}
