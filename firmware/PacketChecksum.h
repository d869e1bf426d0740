#pragma once

#include <cstdint>

/** The 16-bit checksum of both burn protocols: the bytes taken as big-endian
    16-bit words (an odd last byte as a high byte), summed into 32 bits, the
    high half folded into the low half twice, the one's complement returned.

    The byte count is 16 bits wide, and the units check with that same rule:
    callers pass the length cast to 16 bits, so a block of 0x10000 bytes counts
    as empty (0xFFFF) and a longer one is counted modulo 0x10000. */
std::uint16_t packetChecksum (const std::uint8_t* data, std::uint16_t numBytes) noexcept;
