#pragma once

#include "platform/UsbBulkDevice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

/** What the system knows of one update-mode device. */
struct UsbDeviceInfo
{
    std::string devicePath;     // the bus and port path, such as "1-4.2"
    std::string friendlyName;   // the product's own name, else its place on the bus
    std::string instanceId;     // "USB\VID_vvvv&PID_pppp\" followed by the path
};

/** The process-wide side of the update-mode USB device: how bulk devices are
    made (libusb, or a simulated unit in tests), the one lock that keeps USB use
    to one thread at a time, and the warning boxes the device layer raises.

    Warnings are posted to the message thread and shown there by the handler the
    window installs; a worker thread never builds a box itself. */
class CUsbIF
{
public:
    using DeviceFactory = std::function<std::unique_ptr<UsbBulkDevice>()>;

    /** Called on the message thread with the box's title and text. */
    using WarningHandler = std::function<void (const juce::String& title, const juce::String& text)>;

    virtual ~CUsbIF() = default;

    static CUsbIF& getInstance();

    /** Held around every scan, open, transfer and close of the update device. */
    std::recursive_mutex& getLock() noexcept   { return usbLock; }

    /** A new bulk device; libusb unless a test installed its own factory. */
    std::unique_ptr<UsbBulkDevice> makeDevice();

    /** Replaces the factory; an empty one restores libusb. */
    void setDeviceFactory (DeviceFactory factory);

    /** Fills the record for the device with these ids at that position; fields
        stay empty when there is none. */
    void getDeviceInfo (UsbDeviceIds ids, int position, UsbDeviceInfo& info);

    /** which 1: the friendly name, which 0: the instance id. 0 on success,
        255 when that name is empty or the device is missing. */
    std::uint8_t getDeviceName (UsbDeviceIds ids, int position, std::string& name, int which);

    /** Posts a box titled "Warning" to the message thread. Callable from any thread. */
    void postWarning (const juce::String& text);

    /** Installed by the window that shows the boxes; empty: the text goes to the log. */
    void setWarningHandler (WarningHandler handler);

private:
    CUsbIF() = default;

    std::recursive_mutex usbLock;
    std::mutex settingsLock;   // guards the two functions below
    DeviceFactory factory;
    std::shared_ptr<WarningHandler> warningHandler;
};
