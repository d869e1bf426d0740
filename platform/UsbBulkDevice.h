#pragma once

#include "platform/PlatformError.h"

#include <cstdint>
#include <string>
#include <vector>

/** A vendor USB device with a pair of bulk pipes, as the Tarqatrone shows
    itself in firmware-update mode: packets go out on the first bulk OUT
    endpoint of interface 0 and replies come back on its first bulk IN endpoint.

    Results follow one rule: a byte count, or -1 on failure with the reason in
    getLastError. Not thread-safe: one thread uses an object at a time. */
/** The vendor and product ids a USB device shows itself by. */
struct UsbDeviceIds
{
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

class UsbBulkDevice
{
public:
    struct DeviceEntry
    {
        std::string name;       // the product's own name when readable, else its place on the bus
        std::string location;   // bus and port path, e.g. "1-4.2"
    };

    virtual ~UsbBulkDevice() = default;

    /** The present devices with these ids, in the system's order. Positions in
        this list are what open takes; a new scan replaces it. */
    virtual std::vector<DeviceEntry> scan (std::uint16_t vendorId, std::uint16_t productId) = 0;

    /** Opens the device at that position of the last scan and claims its
        interface 0. Closes what was open before. */
    virtual bool open (int position) = 0;
    virtual bool isOpen() const = 0;

    /** Releases the interface and closes the device; nothing is left claimed. */
    virtual void close() = 0;

    /** Bytes moved, or -1 (failure or time-out). A read may return fewer
        bytes than asked when the device sends a short packet. timeoutMs 0
        waits without limit. */
    virtual int writeBulk (const void* data, int numBytes, int timeoutMs) = 0;
    virtual int readBulk (void* buffer, int numBytes, int timeoutMs) = 0;

    virtual PlatformError getLastError() const = 0;
};
