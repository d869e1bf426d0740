// Feeds hostile frames to the request queue's receive path: raw frame texts
// (decoding, length and checksum checks) and validly framed payloads, so
// that slice sequences, reply parsing and head matching are reached too.
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "tests/support/LineScope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
class NullTransport : public SysExTransport
{
public:
    int sendToDevice (const uint8_t*, std::size_t length) override { return static_cast<int> (length); }
    bool isReceiveSilent() override { return true; }
};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, std::size_t size)
{
    static NullTransport transport;
    static SysExMessageQueue queue (&transport, [] (CommRespMessage::Ptr) {}, false);

    if (size < 2)
        return 0;

    // First byte: line, slice size and which requests wait at the head.
    const auto mode = data[0];
    selectLine ((mode & 1) != 0);
    queue.sliceSize = (mode & 2) != 0 ? SysExMessageQueue::serialSliceSize : SysExMessageQueue::midiSliceSize;
    queue.Clear();
    queue.stopped = false;
    for (const int code : { 4, 6, 36, 2, 24 })
    {
        SysExPayload request (code);
        request.appendByte (data[1]).appendByte (data[1] >> 1).appendBytes ("xyz", 3);
        queue.PutQueue (request);
    }
    queue.tick();

    // The rest: chunks separated by 0xFF; each is either raw text or a payload
    // that gets a correct frame, by its first byte.
    std::size_t start = 2;
    while (start < size)
    {
        std::size_t end = start;
        while (end < size && data[end] != 0xFF)
            ++end;

        if (end > start)
        {
            const auto* chunk = data + start + 1;
            const auto length = end - start - 1;
            if ((data[start] & 1) == 0)
            {
                queue.RecvFrame (reinterpret_cast<const char*> (chunk), length);
            }
            else
            {
                const auto frame = SysExFrame::build (chunk, length);
                const auto text = SysExFrame::textOf (frame.data(), frame.size());
                queue.RecvFrame (text.c_str());
            }
            queue.tick();
        }
        start = end + 1;
    }

    return 0;
}
