#include "link/transport/CdcFrameCutter.h"

#include <algorithm>

namespace
{
bool isFrameMark (uint8_t b) noexcept
{
    return b == CdcFrameCutter::startByte || b == CdcFrameCutter::endByte;
}
}

// Whole frames inside one read are handed on from the caller's bytes; only a
// frame split across reads is gathered here.
void CdcFrameCutter::append (const uint8_t* bytes, std::size_t length, const FrameHandler& onFrame)
{
    if (bytes == nullptr || length == 0)
        return;

    const auto* next = bytes;
    const auto* const end = bytes + length;

    if (! pending.empty())
    {
        const auto* stop = std::find_if (next, end, isFrameMark);

        if (stop == end)
        {
            if (pending.size() + length > maxFrameBytes)
                pending.clear();   // a frame that never ends
            else
                pending.insert (pending.end(), next, end);
            return;
        }

        if (*stop == endByte)
        {
            pending.insert (pending.end(), next, stop + 1);
            if (pending.size() <= maxFrameBytes && onFrame)
                onFrame (pending.data(), pending.size());
            next = stop + 1;
        }
        else
        {
            next = stop;   // cut off: the later F0 starts again
        }

        pending.clear();
    }

    for (;;)
    {
        const auto* first = std::find (next, end, startByte);
        if (first == end)
            return;

        const auto* stop = std::find_if (first + 1, end, isFrameMark);

        if (stop == end)
        {
            if ((std::size_t) (end - first) <= maxFrameBytes)
                pending.assign (first, end);
            return;
        }

        if (*stop == startByte)
        {
            next = stop;   // cut off: start again at the later F0
            continue;
        }

        const auto frameLength = (std::size_t) (stop - first) + 1;
        if (frameLength <= maxFrameBytes && onFrame)
            onFrame (first, frameLength);

        next = stop + 1;
    }
}
