/*
 * A serial port with no device behind it, for tests. One mutex guards all of its state, and one
 * condition variable wakes blocked reads whenever the port opens or closes, a reply is queued, an
 * unplug is simulated or a read is interrupted. A read waits until its deadline for a queued
 * chunk, an interrupt or the first sign of an unplug. A write is recorded and then passed to an
 * optional handler after the lock is released. A simulated unplug makes reads and writes fail
 * until close and open reset its flags.
 */
#include "FakeSerialPort.h"

#include <chrono>
#include <cstring>

namespace
{
const std::string portNoun = "port";
}

void FakeSerialPort::setPortName (const std::string& name)
{
    // The port is closed before the rename, so it never stays open under its old name. This call
    // must come before the lock_guard, because close takes the same mutex and std::mutex is not
    // recursive.
    close();
    const std::lock_guard<std::mutex> l (lock);
    portName = name;
    changed.notify_all();
}

std::string FakeSerialPort::getPortName() const
{
    const std::lock_guard<std::mutex> l (lock);
    return portName;
}

void FakeSerialPort::clearPortName()
{
    const std::lock_guard<std::mutex> l (lock);
    portName.clear();
    changed.notify_all();
}

bool FakeSerialPort::open()
{
    const std::lock_guard<std::mutex> l (lock);

    // Opening a port that is already open just returns true, and openCount does not grow. An
    // unplugged port falls through and is opened again, which clears both unplug flags.
    if (isOpenLocked() && ! unplugged)
        return true;

    if (portName.empty() || openFailure != PlatformErrorCode::none)
    {
        // An empty name takes precedence over a scripted failure and is reported as notFound.
        const auto code = portName.empty() ? PlatformErrorCode::notFound : openFailure;
        lastError = makePlatformError (code, portNoun, "open " + portName + ": scripted failure");
        // A failed open also closes a port that was open but unplugged.
        opened = false;
        return false;
    }

    opened = true;
    unplugged = unplugNoticed = false;
    ++openCount;
    changed.notify_all();
    return true;
}

void FakeSerialPort::close()
{
    const std::lock_guard<std::mutex> l (lock);
    opened = false;
    unplugged = unplugNoticed = false;
    changed.notify_all();
}

bool FakeSerialPort::isOpen() const
{
    const std::lock_guard<std::mutex> l (lock);
    return isOpenLocked();
}

int FakeSerialPort::read (void* buffer, int numBytes, int timeoutMs)
{
    if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
        return -1;

    // A negative or zero time-out puts the deadline at now. wait_until then checks the predicate
    // once and returns at once, so the read does not block; for example, timeoutMs -5 becomes 0
    // ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0);
    std::unique_lock<std::mutex> l (lock);
    // The count goes up before the wait, so getReadsStarted sees a reader that is still blocked
    // inside this call.
    ++readsStarted;

    changed.wait_until (l, deadline, [this]
    {
        // Like the real port: the read that finds the device gone says so at once, later ones wait.
        return interruptPending || (isOpenLocked() && ((unplugged && ! unplugNoticed) || (! unplugged && ! replies.empty())));
    });

    // An interrupt takes precedence over data and errors, and only one read consumes it; that read
    // returns 0.
    if (interruptPending)
    {
        interruptPending = false;
        return 0;
    }

    if (! isOpenLocked() || unplugged)
    {
        // The flag marks the unplug as seen. The next read then waits out its time-out before
        // returning -1, instead of returning -1 at once.
        unplugNoticed = unplugNoticed || unplugged;
        return -1;
    }

    // A zero-byte read returns 0 and leaves the queued chunks as they are.
    if (replies.empty() || numBytes == 0)
        return 0;

    auto& head = replies.front();
    // A chunk is split when the buffer is smaller, and chunks are never joined. For example, a
    // 10-byte chunk read through a 4-byte buffer comes back as 4, then 4, then 2.
    const auto count = std::min ((int) head.size(), numBytes);
    std::memcpy (buffer, head.data(), (size_t) count);
    head.erase (head.begin(), head.begin() + count);

    if (head.empty())
        replies.pop_front();

    return count;
}

int FakeSerialPort::getReadsStarted() const
{
    const std::lock_guard<std::mutex> l (lock);
    return readsStarted;
}

void FakeSerialPort::interruptRead()
{
    const std::lock_guard<std::mutex> l (lock);
    interruptPending = true;
    changed.notify_all();
}

int FakeSerialPort::write (const void* buffer, int numBytes)
{
    if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
        return -1;

    Bytes written;
    std::function<void (const Bytes&)> handler;

    {
        const std::lock_guard<std::mutex> l (lock);

        // A closed port records notOpen. An unplugged port fails below without touching lastError,
        // which still holds deviceGone from simulateUnplug.
        if (! isOpenLocked())
        {
            lastError = makePlatformError (PlatformErrorCode::notOpen, portNoun, "write: the port is closed");
            return -1;
        }

        if (unplugged)
            return -1;

        const auto* bytes = static_cast<const std::uint8_t*> (buffer);
        written.assign (bytes, bytes + numBytes);
        writes.push_back (written);
        handler = writeHandler;
    }

    // The handler is a copy taken under the lock but called after the lock is released, so it can
    // call queueReply without deadlocking.
    if (handler)
        handler (written);

    return numBytes;
}

PlatformError FakeSerialPort::getLastError() const
{
    const std::lock_guard<std::mutex> l (lock);
    return lastError;
}

void FakeSerialPort::queueReply (Bytes bytes)
{
    // An empty chunk is dropped, so every queued chunk gives at least one byte to the read that
    // takes it.
    if (bytes.empty())
        return;

    const std::lock_guard<std::mutex> l (lock);
    replies.push_back (std::move (bytes));
    changed.notify_all();
}

void FakeSerialPort::setWriteHandler (std::function<void (const Bytes&)> handler)
{
    const std::lock_guard<std::mutex> l (lock);
    writeHandler = std::move (handler);
}

std::vector<FakeSerialPort::Bytes> FakeSerialPort::getWrites() const
{
    const std::lock_guard<std::mutex> l (lock);
    return writes;
}

void FakeSerialPort::clearWrites()
{
    const std::lock_guard<std::mutex> l (lock);
    writes.clear();
}

void FakeSerialPort::setOpenFailure (PlatformErrorCode code)
{
    const std::lock_guard<std::mutex> l (lock);
    // Only later opens are affected: a port that is already open stays open, and no waiter is
    // woken.
    openFailure = code;
}

void FakeSerialPort::simulateUnplug()
{
    const std::lock_guard<std::mutex> l (lock);
    unplugged = true;
    replies.clear();
    lastError = makePlatformError (PlatformErrorCode::deviceGone, portNoun, "read " + portName + ": unplugged");
    changed.notify_all();
}

int FakeSerialPort::getOpenCount() const
{
    const std::lock_guard<std::mutex> l (lock);
    return openCount;
}
