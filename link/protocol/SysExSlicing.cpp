/*
 * Splits a payload into fixed-size slices and reassembles a received series. Each slice payload is
 * the data-slice code, its index byte, the count byte, then its bytes. SliceReassembly keeps one
 * received flag per index and an expected count set by slice 0. Slices must arrive in order from
 * 0, every one but the last full-sized.
 */
#include "link/protocol/SysExSlicing.h"

#include "link/protocol/SysExCodes.h"
#include "link/protocol/SysExPayload.h"

#include <algorithm>
#include <cstring>

namespace SysExSlicing
{
std::size_t sliceCount (std::size_t length, int sliceSize) noexcept
{
    if (sliceSize < 1)
        return 0;
    const auto size = static_cast<std::size_t> (sliceSize);
    // Rounds up: 10 bytes in slices of 4 make 3.
    return (length + size - 1) / size;
}

std::vector<std::size_t> sliceSizes (std::size_t length, int sliceSize)
{
    std::vector<std::size_t> sizes;
    const auto count = sliceCount (length, sliceSize);
    for (std::size_t i = 0; i < count; ++i)
        sizes.push_back (std::min (length - i * static_cast<std::size_t> (sliceSize), static_cast<std::size_t> (sliceSize)));
    return sizes;
}

std::vector<std::vector<uint8_t>> makeSlicePayloads (const uint8_t* payload, std::size_t length, int sliceSize)
{
    std::vector<std::vector<uint8_t>> slices;
    const auto sizes = sliceSizes (length, sliceSize);
    // Empty input, or more than maxSliceCount slices, gives no slices at all.
    if (sizes.empty() || sizes.size() > static_cast<std::size_t> (maxSliceCount))
        return slices;

    std::size_t offset = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        SysExPayload slice (REQ_DATA_SLICE);
        slice.appendByte (static_cast<int> (i)).appendByte (static_cast<int> (sizes.size()));
        slice.appendBytes (payload + offset, sizes[i]);
        offset += sizes[i];
        slices.push_back (slice.raw());
    }
    return slices;
}
}

SliceReassembly::Outcome SliceReassembly::accept (int index, int count, const uint8_t* bytes,
                                                  std::size_t length, int sliceSize)
{
    if (sliceSize < 1 || count < 1 || count > SysExSlicing::maxSliceCount || index < 0 || index >= count)
        return Outcome::dropped;

    const auto size = static_cast<std::size_t> (sliceSize);
    const bool isLast = index == count - 1;
    // With size 4, a 3-byte slice that is not the last is dropped.
    if (length > size || (! isLast && length != size))
        return Outcome::dropped;

    const auto offset = static_cast<std::size_t> (index) * size;
    if (offset + length > capacityBytes)
        return Outcome::dropped;

    // Slice 0 restarts the series and discards any partial one.
    if (index == 0)
    {
        reset();
        expectedCount = count;
    }
    else if (count != expectedCount)
    {
        return Outcome::dropped;
    }

    // A gap before this index means a slice was lost.
    for (int i = 0; i < index; ++i)
        if (! received[static_cast<std::size_t> (i)])
            return Outcome::dropped;

    if (buffer.size() < offset + length)
        buffer.resize (std::max (offset + length, std::min (capacityBytes, buffer.size() * 2)));
    if (length > 0)
        std::memcpy (buffer.data() + offset, bytes, length);

    received[static_cast<std::size_t> (index)] = true;
    assembledLength = offset + length;

    for (int i = 0; i < count; ++i)
        if (! received[static_cast<std::size_t> (i)])
            return Outcome::stored;

    // The payload is whole: later slices belong to the next one, which starts at 0.
    expectedCount = 0;
    return Outcome::complete;
}

void SliceReassembly::reset() noexcept
{
    std::fill (received.begin(), received.end(), false);
    assembledLength = 0;
    expectedCount = 0;
}

void SliceReassembly::releaseBuffer()
{
    // A series in progress keeps its buffer.
    if (expectedCount != 0)
        return;

    reset();
    std::vector<uint8_t>().swap (buffer);
}
