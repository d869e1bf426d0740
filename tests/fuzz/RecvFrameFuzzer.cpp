// Bytes from the instrument, received the way the program receives them:
// through the link's MIDI input callback or its serial read job, the
// header check and frame caps, then the request queue's decoding, slice
// joining and reply parsing (ReceivePath.h; input layout: ReceivedBytes.h).
#include "ReceivePath.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: the link's read job runs until the process ends.
    static auto* path = new receivepath::ReceivePath();

    if (size >= 2)
        path->receive (receivedbytes::decode (data, size));

    return 0;
}
