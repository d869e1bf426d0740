#include "firmware/PacketChecksum.h"
#include "firmware/UsbBurnEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST (PacketChecksum, KnownVectors)
{
    struct Case { std::vector<std::uint8_t> bytes; std::uint16_t expected; };
    const std::vector<Case> cases {
        { { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 }, 0x220D },
        { {}, 0xFFFF },
        { { 0x12 }, 0xEDFF },
        { { 'h', 'e', 'l', 'l', 'o' }, 0xBC2D },
        { { 'b', 'y', 'e' }, 0x3886 },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, 0x0000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (packetChecksum (c.bytes.data(), (std::uint16_t) c.bytes.size()), c.expected);
}

// The count is 16 bits wide on the wire: the units check exactly this, so it must not be "fixed".
TEST (PacketChecksum, CountIsSixteenBitsWide)
{
    std::vector<std::uint8_t> block (0x30000, 0x5A);
    block[0] = 0x12;

    EXPECT_EQ (packetChecksum (block.data(), (std::uint16_t) 0x10000), 0xFFFF);
    EXPECT_EQ (packetChecksum (block.data(), (std::uint16_t) 0x20000), 0xFFFF);
    EXPECT_EQ (packetChecksum (block.data(), (std::uint16_t) 0x10001), 0xEDFF);

    // A 0x30000-byte part of the main board: two full 0x20000-byte blocks' worth of "empty" sums.
    std::vector<std::uint8_t> part (0x30000, 0xA5);
    EXPECT_EQ (totalChecksum (part.data(), part.size(), totalChecksumBlockBytes (0, false, 0x40020000)), 0x1FFFEu);

    // A full serial block of 0xFFFF4 bytes is checked over its first 0xFFF4.
    std::vector<std::uint8_t> serialBlock (0xFFFF4);
    for (size_t i = 0; i < serialBlock.size(); ++i)
        serialBlock[i] = (std::uint8_t) (i * 7);
    EXPECT_EQ (packetChecksum (serialBlock.data(), (std::uint16_t) serialBlock.size()),
               packetChecksum (serialBlock.data(), 0xFFF4));
}

TEST (PacketChecksum, TotalChecksumBlockSizes)
{
    struct Case { int group; bool secondLine; std::uint32_t address; std::size_t expected; };
    const std::vector<Case> cases {
        { 2, false, 0, 0x400 },       { 5, true, 0, 0x400 },
        { 1, false, 0, 0x800 },       { 1, true, 0, 0x20000 },     { 4, true, 0, 0x800 },
        { 7, false, 0, 0x20000 },     { 7, true, 0x08020000, 0x800 },
        { 7, true, 0, 0x1000 },       { 7, true, 0x100000, 0x1000 },
        { 6, false, 0, 0x20000 },     { 6, true, 0, 0x100 },
        { 0, true, 0, 0x20000 },      { 3, false, 0, 0x20000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (totalChecksumBlockBytes (c.group, c.secondLine, c.address), c.expected)
            << "group " << c.group << (c.secondLine ? " second line" : "");
}
