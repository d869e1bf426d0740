#pragma once

#include "platform/SerialPort.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

/** A serial port without a device. It records every write and hands out
    scripted replies to reads, one queued chunk per read (split when the
    reader's buffer is smaller). With nothing queued the line is quiet: a read
    returns 0, after waiting out its time-out. Safe from several threads, like
    the real port. */
class FakeSerialPort final : public SerialPort
{
public:
    using Bytes = std::vector<std::uint8_t>;

    void setPortName (const std::string& name) override;
    std::string getPortName() const override;
    void clearPortName() override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    int read (void* buffer, int numBytes, int timeoutMs = 0) override;
    void interruptRead() override;
    int write (const void* buffer, int numBytes) override;
    PlatformError getLastError() const override;

    /** Bytes a later read will return. */
    void queueReply (Bytes bytes);

    /** Called after each recorded write, outside the port's lock: a simulated
        instrument can answer with queueReply. */
    void setWriteHandler (std::function<void (const Bytes&)> handler);

    /** Each write, in order. */
    std::vector<Bytes> getWrites() const;
    void clearWrites();

    /** The next opens fail with this code until it is set back to none. */
    void setOpenFailure (PlatformErrorCode code);

    /** The device is pulled out: reads and writes fail until the port is
        closed and opened again; queued replies are dropped. */
    void simulateUnplug();

    int getOpenCount() const;

    /** Reads begun so far: one begun after an event means the reader has
        looked at the port since. */
    int getReadsStarted() const;

private:
    bool isOpenLocked() const   { return opened && ! portName.empty(); }

    mutable std::mutex lock;
    std::condition_variable changed;
    std::string portName;
    bool opened = false, unplugged = false, unplugNoticed = false, interruptPending = false;
    PlatformErrorCode openFailure = PlatformErrorCode::none;
    int openCount = 0, readsStarted = 0;
    std::deque<Bytes> replies;
    std::vector<Bytes> writes;
    std::function<void (const Bytes&)> writeHandler;
    PlatformError lastError;
};
