#pragma once

#include "platform/PlatformError.h"

#include <string>

/** The instrument's USB serial (CDC) port: 256000 baud, 8 data bits, no parity,
    one stop bit, no flow control, opened for this program alone.

    The port counts as open when it has a device and a name. Results follow one
    rule: a byte count, 0 when nothing moved, -1 on failure; open says true or
    false. The reason for the last failure is in getLastError.

    Threading: one thread may read while others open, close, rename or write.
    Closing waits until a read or write in progress has left the device, so a
    read never touches a device (or a reused handle) after close returns.
    Writes from several threads are serialised whole, so frames never interleave.
    Only one thread should read. */
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    /** Closes the port when it is open, then keeps the name (a device path such
        as /dev/ttyACM0) for the next open. */
    virtual void setPortName (const std::string& name) = 0;
    virtual std::string getPortName() const = 0;

    /** Empties the name; the port no longer counts as open. */
    virtual void clearPortName() = 0;

    /** Opens the named port with the line settings above. A failed open leaves
        the port closed and the name kept. Opening an open port does nothing,
        unless its device vanished: then it is opened afresh. */
    virtual bool open() = 0;

    /** Closes the device if it is open; a waiting read returns at once. */
    virtual void close() = 0;

    virtual bool isOpen() const = 0;

    /** Reads what has arrived, up to numBytes. With timeoutMs 0 it returns at
        once, 0 when nothing is there. With a time-out it waits up to that long
        for the first byte instead, and on a closed or vanished port it waits
        that long for an open, so a read loop never spins. -1 when the port is
        closed, the device vanished or the read failed. */
    virtual int read (void* buffer, int numBytes, int timeoutMs = 0) = 0;

    /** Makes the read in progress, or the next one, return 0 at once. For
        stopping the reading thread without waiting out its time-out. */
    virtual void interruptRead() = 0;

    /** Writes all numBytes, waiting while the device takes them, within a
        deadline that grows with the size. numBytes on success, -1 when the port
        is closed, the device vanished, the deadline passed or the write failed. */
    virtual int write (const void* buffer, int numBytes) = 0;

    /** The last open, read or write failure; reads of a closed port do not set it. */
    virtual PlatformError getLastError() const = 0;
};
