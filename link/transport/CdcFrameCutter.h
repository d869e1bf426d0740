#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/** Cuts the serial port's byte stream into frames from F0 to the next F7, as
    the read job receives it in pieces of any size.

    Bytes outside a frame are dropped. A frame that has not ended is held and
    completed by later bytes, but never grows beyond maxFrameBytes: one that
    does is dropped whole. An F0 before the F7 starts a new frame, since none
    of a frame's own bytes can be F0: the cut-off frame in front of it is
    dropped and the one after it survives. */
class CdcFrameCutter
{
public:
    /** Called with each complete frame, F0 and F7 included. */
    using FrameHandler = std::function<void (const uint8_t* frame, std::size_t length)>;

    static constexpr uint8_t startByte = 0xF0;
    static constexpr uint8_t endByte = 0xF7;

    /** The serial path's frame text holds up to 40959 characters; with the
        six header bytes and the F7 that makes the longest frame. */
    static constexpr std::size_t maxTextBytes = 40959;
    static constexpr std::size_t maxFrameBytes = 6 + maxTextBytes + 1;

    void append (const uint8_t* bytes, std::size_t length, const FrameHandler& onFrame);

    /** Forgets a frame begun earlier (the port was closed or changed). */
    void clear() noexcept                      { pending.clear(); }

    std::size_t getPendingBytes() const noexcept { return pending.size(); }

private:
    std::vector<uint8_t> pending;
};
