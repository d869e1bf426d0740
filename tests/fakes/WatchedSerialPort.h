#pragma once

#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** A serial port that counts what passes through the one it wraps: the bytes
    written and the writes (the link writes one whole frame at a time), the
    reads under way, the reads started and the bytes they returned. A read started
    after the last bytes came back means the read job has handed those bytes on. */
class WatchedSerialPort final : public SerialPort
{
public:
    explicit WatchedSerialPort (std::shared_ptr<SerialPort> portToWatch) : port (std::move (portToWatch)) {}

    void setPortName (const std::string& name) override   { port->setPortName (name); }
    std::string getPortName() const override             { return port->getPortName(); }
    void clearPortName() override                         { port->clearPortName(); }
    bool open() override                                  { return port->open(); }
    void close() override                                 { port->close(); }
    bool isOpen() const override                          { return port->isOpen(); }
    void interruptRead() override                         { port->interruptRead(); }
    int write (const void* b, int n) override
    {
        const auto written = port->write (b, n);
        if (written > 0)
        {
            bytesWritten += written;
            ++writes;
        }
        return written;
    }
    PlatformError getLastError() const override           { return port->getLastError(); }

    int read (void* buffer, int numBytes, int timeoutMs) override
    {
        ++readsInside;
        const auto started = ++readsStarted;
        const auto got = port->read (buffer, numBytes, timeoutMs);
        --readsInside;
        if (got > 0)
        {
            readWithBytes = started;
            bytesRead += got;
        }
        return got;
    }

    /** True once the bytes read so far are all that was sent and the read job
        has started another read since the last of them, so handed them on. */
    bool hasHandedOn (int64_t bytesSent) const noexcept
    {
        return bytesRead.load() == bytesSent && readsStarted.load() > readWithBytes.load();
    }

    std::shared_ptr<SerialPort> port;
    std::atomic<int> readsInside { 0 }, readsStarted { 0 };
    std::atomic<int64_t> bytesRead { 0 }, bytesWritten { 0 }, writes { 0 };
    std::atomic<int> readWithBytes { 0 };
};
