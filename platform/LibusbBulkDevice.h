#pragma once

#include "platform/UsbBulkDevice.h"

/** The bulk device through libusb-1.0. Each object has its own libusb context. */
class LibusbBulkDevice final : public UsbBulkDevice
{
public:
    LibusbBulkDevice();
    ~LibusbBulkDevice() override;

    /** False when libusb could not start (no USB support at all); every call then fails. */
    bool isAvailable() const noexcept   { return context != nullptr; }

    std::vector<DeviceEntry> scan (std::uint16_t vendorId, std::uint16_t productId) override;
    bool open (int position) override;
    bool isOpen() const override;
    void close() override;
    int writeBulk (const void* data, int numBytes, int timeoutMs) override;
    int readBulk (void* buffer, int numBytes, int timeoutMs) override;
    PlatformError getLastError() const override;

private:
    void releaseScan();
    int transfer (unsigned char endpoint, unsigned char* data, int numBytes, int timeoutMs, const char* action);
    void setLibusbError (int code, const std::string& action);

    struct libusb_context* context = nullptr;
    std::vector<struct libusb_device*> scanned;   // one reference held on each
    struct libusb_device_handle* handle = nullptr;
    bool claimed = false;
    unsigned char outEndpoint = 0, inEndpoint = 0;
    PlatformError lastError;
};
