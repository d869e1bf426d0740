/*
 * A reading thread runs for the object's whole life. It pulls bytes from the port into a
 * carry-over buffer and cuts frames out of it for the queue. Sends go straight to the port from
 * the caller's thread. The quit flag and the counters are atomics, because other threads set and
 * read them.
 */
#include "SerialFrameLink.h"

#include "link/SysExFrame.h"
#include "link/SysExMessageQueue.h"
#include "platform/SerialPortTermios.h"

#include <algorithm>

SerialFrameLink::SerialFrameLink (const std::string& devicePath, SysExMessageQueue& queueToUse, Clock clock)
    : silence (std::move (clock)), port (std::make_unique<SerialPortTermios>()), queue (queueToUse)
{
    port->setPortName (devicePath);
    port->open();
    // The thread starts only after the port is opened, since run reads from it at once.
    reader = std::thread ([this] { run(); });
}

SerialFrameLink::~SerialFrameLink()
{
    // The flag is set and the blocked read woken before joining, so the reader sees quit; the port
    // is closed only once the thread has stopped using it.
    quit = true;
    port->interruptRead();
    reader.join();
    port->close();
}

bool SerialFrameLink::isOpen() const
{
    return port->isOpen();
}

int SerialFrameLink::sendToDevice (const uint8_t* frame, std::size_t length)
{
    const auto written = port->write (frame, static_cast<int> (length));
    if (written > 0)
        bytesSent += static_cast<uint64_t> (written);
    return written;
}

void SerialFrameLink::run()
{
    std::vector<uint8_t> buffer (40960);
    std::vector<uint8_t> stream;

    while (! quit)
    {
        // The 20 ms timeout bounds how long a quit request can go unseen.
        const auto got = port->read (buffer.data(), static_cast<int> (buffer.size()), 20);
        if (got <= 0)
            continue;

        bytesReceived += static_cast<uint64_t> (got);
        stream.insert (stream.end(), buffer.begin(), buffer.begin() + got);

        for (;;)
        {
            const auto start = std::find (stream.begin(), stream.end(), uint8_t (0xF0));
            if (start == stream.end())
            {
                // With no start byte anywhere, everything buffered is noise and is dropped.
                stream.clear();
                break;
            }

            const auto end = std::find (start, stream.end(), SysExFrame::endByte);
            if (end == stream.end())
            {
                // A frame is still arriving: only the bytes before its start are dropped, and the
                // rest waits for more.
                stream.erase (stream.begin(), start);
                break;
            }

            const auto* frame = &*start;
            const auto frameLength = static_cast<std::size_t> (end - start) + 1;
            if (SysExFrame::hasHeader (frame, frameLength))
            {
                const auto text = SysExFrame::textOf (frame, frameLength);
                queue.RecvFrame (text.data(), text.size());
            }

            ++framesReceived;
            silence.frameReceived();
            stream.erase (stream.begin(), end + 1);
        }
    }
}
