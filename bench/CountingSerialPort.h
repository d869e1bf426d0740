/*
 * Wraps another serial port and adds up the traffic that crosses it, while every other call passes
 * straight through to the wrapped port. The three counters are atomics, so a thread other than the
 * one reading and writing can take a snapshot through getCounts at any time.
 */
#pragma once

#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** A serial port that counts what crosses it: the bytes and the writes (the
    link writes one whole frame at a time) each way. Everything else is the
    wrapped port's. */
class CountingSerialPort final : public SerialPort
{
public:
    explicit CountingSerialPort (std::shared_ptr<SerialPort> portToWrap) : port (std::move (portToWrap)) {}

    void setPortName (const std::string& name) override  { port->setPortName (name); }
    std::string getPortName() const override             { return port->getPortName(); }
    void clearPortName() override                        { port->clearPortName(); }
    bool open() override                                 { return port->open(); }
    void close() override                                { port->close(); }
    bool isOpen() const override                         { return port->isOpen(); }
    void interruptRead() override                        { port->interruptRead(); }
    PlatformError getLastError() const override          { return port->getLastError(); }

    int read (void* buffer, int numBytes, int timeoutMs = 0) override
    {
        const auto got = port->read (buffer, numBytes, timeoutMs);
        /* A zero or negative result leaves the count unchanged, so time-outs and failed reads add
           nothing. */
        if (got > 0)
            bytesIn += (uint64_t) got;
        return got;
    }

    int write (const void* buffer, int numBytes) override
    {
        const auto written = port->write (buffer, numBytes);
        /* Any write that moved at least one byte counts as one write, a partial one included, so
           writes counts successful calls. */
        if (written > 0)
        {
            bytesOut += (uint64_t) written;
            ++writes;
        }
        return written;
    }

    struct Counts
    {
        uint64_t bytesOut = 0, bytesIn = 0, writes = 0;
    };

    /* Each counter is loaded on its own. A snapshot taken while the port is in use may therefore
       pair counts from slightly different moments. */
    Counts getCounts() const noexcept { return { bytesOut.load(), bytesIn.load(), writes.load() }; }

private:
    std::shared_ptr<SerialPort> port;
    std::atomic<uint64_t> bytesOut { 0 }, bytesIn { 0 }, writes { 0 };
};
