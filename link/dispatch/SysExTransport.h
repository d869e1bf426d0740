#pragma once

#include <cstddef>
#include <cstdint>

/** Where the request queue's frames leave the program: the instrument link
    implements it for the MIDI ports and the serial port, tests with a fake or
    the simulated instrument. */
class SysExTransport
{
public:
    virtual ~SysExTransport() = default;

    /** Writes one complete frame (F0 .. F7). Called on the message thread
        (the queue's timer) or on the receiving thread (acknowledgements, next
        slice, answers), one call at a time, with the queue's locks held: it
        must not call back into the queue. Returns the bytes written, 0 when
        nothing is connected, -1 on failure. */
    virtual int sendToDevice (const uint8_t* frame, std::size_t length) = 0;

    /** True when no frame has arrived for more than 5000 ms. Gates resends. */
    virtual bool isReceiveSilent() = 0;
};
