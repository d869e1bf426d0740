#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

/** The head's bytes followed by the tail's. Sized once and copied into place:
    g++ 12 misreads an insert behind a braced list in an optimised build. */
inline Bytes joined (const Bytes& head, const Bytes& tail)
{
    Bytes bytes (head.size() + tail.size());
    std::copy (head.begin(), head.end(), bytes.begin());
    std::copy (tail.begin(), tail.end(), bytes.begin() + static_cast<std::ptrdiff_t> (head.size()));
    return bytes;
}

/** A message payload as the link carries it: the 16-bit code, low byte
    first, then the data. */
inline Bytes payloadOf (int code, const Bytes& data = {})
{
    return joined ({ static_cast<uint8_t> (code & 0xFF), static_cast<uint8_t> (code >> 8) }, data);
}
