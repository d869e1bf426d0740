#pragma once

#include "link/transport/CdcFrameCutter.h"
#include "platform/SerialPort.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>

/** The serial path's receiver: reads the instrument's serial port on a pool
    thread from the link's construction to its destruction, cuts the stream
    into frames and hands each complete one on. While the port is closed it
    waits for it to open instead of spinning.

    A read that finds the device gone is reported once per connection: the
    link then resets itself on the message thread. */
class CDCReadThreadJob final : public juce::ThreadPoolJob
{
public:
    struct Receiver
    {
        /** A complete frame, F0 to F7. Called on the pool thread. */
        std::function<void (const uint8_t* frame, std::size_t length)> frameReceived;

        /** The open port's device vanished (unplugged, switched off). The
            value is the connection it happened on. Called on the pool thread. */
        std::function<void (const PlatformError& error, uint32_t connection)> deviceGone;
    };

    static constexpr int readBytes = 40960;
    static constexpr int readWaitMs = 200;

    /** @param connection  counts the port's connections: the link moves it on
                           whenever it closes or reopens the port, so a stale
                           failure is never blamed on a newer connection. */
    CDCReadThreadJob (std::shared_ptr<SerialPort> port, const std::atomic<uint32_t>& connection, Receiver receiver);

    JobStatus runJob() override;

private:
    std::shared_ptr<SerialPort> port;
    const std::atomic<uint32_t>& connection;
    Receiver receiver;
};
