#include "link/transport/CdcFrameCutter.h"

#include <algorithm>

void CdcFrameCutter::append (const uint8_t* bytes, std::size_t length, const FrameHandler& onFrame)
{
    if (bytes == nullptr || length == 0)
        return;

    pending.insert (pending.end(), bytes, bytes + length);

    std::size_t start = 0;

    for (;;)
    {
        const auto first = std::find (pending.begin() + (std::ptrdiff_t) start, pending.end(), startByte);
        if (first == pending.end())
        {
            pending.clear();
            return;
        }

        const auto stop = std::find_if (first + 1, pending.end(), [] (uint8_t b) { return b == startByte || b == endByte; });

        if (stop == pending.end())
        {
            const auto held = (std::size_t) (pending.end() - first);

            if (held > maxFrameBytes)
                pending.clear();   // a frame that never ends
            else
                pending.erase (pending.begin(), first);

            return;
        }

        if (*stop == startByte)
        {
            start = (std::size_t) (stop - pending.begin());   // cut off: start again at the later F0
            continue;
        }

        const auto frameLength = (std::size_t) (stop - first) + 1;
        if (frameLength <= maxFrameBytes && onFrame)
            onFrame (&*first, frameLength);

        start = (std::size_t) (stop - pending.begin()) + 1;
    }
}
