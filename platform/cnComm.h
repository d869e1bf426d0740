#pragma once

#include "platform/CUsbIF.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A Tarqatrone in firmware-update mode seen as a vendor USB device with two
    bulk pipes: PIPE01 carries packets to the unit, PIPE00 brings its 512-byte
    replies back.

    Opening always releases and closes what was open before, so repeated opens
    (one per firmware part, and the disconnect watch every 50 ms) leave nothing
    claimed. Every call holds CUsbIF's lock. Transfers are bounded in time: a
    reply that does not come within the read time-out is a failed read.

    Results: writePacket and readPacket say whether the whole packet moved; an
    I/O error (the device vanished, the transfer broke) throws the integer 2
    for a write and 1 for a read. */
class cnComm
{
public:
    static constexpr int replyBytes = 512;

    static constexpr int invalidHandle = -1;

    /** For the update-mode devices with these ids. */
    explicit cnComm (UsbDeviceIds deviceIds);
    virtual ~cnComm();

    cnComm (const cnComm&) = delete;
    cnComm& operator= (const cnComm&) = delete;

    /** Rebuilds names and indices from the present update-mode devices. */
    void scanDevices();

    /** Closes what is open, then scans again; the handles are left invalid. */
    void reset();

    /** Opens the device at that position of indices; false, with the handles
        untouched, for a position outside the list. */
    bool openDevice (int position);

    /** Rescan and open the first device; openState is 2 after success, else 0. */
    bool openFirst();

    bool writePacket (const void* buffer, int numBytes);

    /** Reads one reply of exactly 512 bytes into buffer; the buffer is cleared
        first, so a failed read never leaves an earlier reply in it. */
    bool readPacket (void* buffer);

    virtual void close();
    void closeIfOpen();
    bool isOpen() const noexcept;

    /** Time-outs of one packet transfer; the read allows for a slow flash erase. */
    void setTimeouts (int writeTimeoutMs, int readTimeoutMs) noexcept;

    int handle = invalidHandle;
    int writePipe = invalidHandle;
    int readPipe = invalidHandle;
    juce::StringArray names;
    std::vector<unsigned> indices;
    int interfaceIndex = 0;
    int openState = 0;

private:
    bool reopenIfNeeded();
    void markClosed() noexcept;

    const UsbDeviceIds ids;
    std::unique_ptr<UsbBulkDevice> device;
    int writeTimeoutMs = 5000;
    int readTimeoutMs = 30000;
};
