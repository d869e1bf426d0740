/*
 * Sums big-endian byte pairs, folds the carries twice and inverts: for bytes 01 02 03, 0x0102 +
 * 0x0300 = 0x0402 gives 0xFBFD.
 */
#include "PacketChecksum.h"

std::uint16_t packetChecksum (const std::uint8_t* data, std::uint16_t numBytes) noexcept
{
    std::uint32_t sum = 0;
    std::uint32_t i = 0;

    for (; i + 1 < numBytes; i += 2)
        sum += (std::uint32_t) (data[i] << 8 | data[i + 1]);

    if (i < numBytes)
        sum += (std::uint32_t) data[i] << 8;

    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    return (std::uint16_t) ~sum;
}
