#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

/** A message payload as the link carries it: the 16-bit code, low byte
    first, then the data. */
inline Bytes payloadOf (int code, Bytes data = {})
{
    Bytes payload { static_cast<uint8_t> (code & 0xFF), static_cast<uint8_t> (code >> 8) };
    payload.insert (payload.end(), data.begin(), data.end());
    return payload;
}
