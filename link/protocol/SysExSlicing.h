#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Payloads longer than the link's slice size travel as code-22 slices:
    u16 22, index, count, then at most one slice size of the whole payload
    (code included). Index and count are single bytes. */
namespace SysExSlicing
{
    constexpr int maxSliceCount = 255;

    /** Number of slices for a payload: ceil(length / sliceSize). */
    std::size_t sliceCount (std::size_t length, int sliceSize) noexcept;

    /** Bytes of each slice, in order (the table tests pin the boundaries). */
    std::vector<std::size_t> sliceSizes (std::size_t length, int sliceSize);

    /** The slice payloads of one payload; empty when the payload would need
        more than 255 slices, whose count would wrap in its byte. */
    std::vector<std::vector<uint8_t>> makeSlicePayloads (const uint8_t* payload, std::size_t length, int sliceSize);
}

/** Joins the slices of one incoming payload. Every value comes from the
    peer, so each slice is checked before a byte is copied: the count must be
    1..255 and stay as slice 0 gave it, the index below the count, every earlier
    slice present, a slice no longer than the slice size (and exactly that long
    unless it is the last), and the end inside the 2 MB buffer. Not thread-safe. */
class SliceReassembly
{
public:
    static constexpr std::size_t capacityBytes = 0x200000;

    enum class Outcome
    {
        dropped,    // refused: nothing changed, no acknowledgement
        stored,     // kept, more slices to come
        complete    // this was the last missing slice: the payload is whole
    };

    Outcome accept (int index, int count, const uint8_t* bytes, std::size_t length, int sliceSize);

    /** The reassembled payload so far. */
    const uint8_t* data() const noexcept       { return buffer.data(); }
    std::size_t size() const noexcept          { return assembledLength; }

    void reset() noexcept;

    /** Gives the buffer back unless a payload is half joined: a finished
        transfer must not keep its largest payload's worth of memory. */
    void releaseBuffer();

private:
    std::vector<uint8_t> buffer;
    std::vector<bool> received = std::vector<bool> (256, false);
    std::size_t assembledLength = 0;
    int expectedCount = 0;   // 0 until slice 0 arrives, and again once the payload is whole
};
