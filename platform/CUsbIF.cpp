/*
 * Holds the process-wide USB state: a factory for bulk devices that falls back to libusb, and a
 * warning handler. Both are copied out under settingsLock and used after it is released. A device
 * lookup scans under the recursive USB lock and turns the chosen entry into a record, from which
 * getDeviceName picks one name.
 */
#include "CUsbIF.h"

#include "platform/LibusbBulkDevice.h"

#include <juce_events/juce_events.h>

CUsbIF& CUsbIF::getInstance()
{
    static CUsbIF instance;
    return instance;
}

std::unique_ptr<UsbBulkDevice> CUsbIF::makeDevice()
{
    DeviceFactory make;

    {
        const std::lock_guard<std::mutex> l (settingsLock);
        // Copied so the factory runs without settingsLock held.
        make = factory;
    }

    if (make)
        return make();

    return std::make_unique<LibusbBulkDevice>();
}

void CUsbIF::setDeviceFactory (DeviceFactory newFactory)
{
    const std::lock_guard<std::mutex> l (settingsLock);
    factory = std::move (newFactory);
}

void CUsbIF::getDeviceInfo (UsbDeviceIds ids, int position, UsbDeviceInfo& info)
{
    // Cleared first, so every early return leaves all three fields empty.
    info = {};

    const std::lock_guard<std::recursive_mutex> l (usbLock);
    auto device = makeDevice();
    const auto found = device->scan (ids.vendorId, ids.productId);

    // A negative or too large position returns the empty record.
    if (position < 0 || position >= (int) found.size())
        return;

    const auto& entry = found[(size_t) position];
    info.devicePath = entry.location;
    info.friendlyName = entry.name.empty() ? entry.location : entry.name;
    // e.g. vendor 0x1a2b, product 0x3 and path "1-4.2" give "USB\VID_1A2B&PID_0003\1-4.2".
    info.instanceId = ("USB\\VID_" + juce::String::toHexString ((int) ids.vendorId).paddedLeft ('0', 4).toUpperCase()
                       + "&PID_" + juce::String::toHexString ((int) ids.productId).paddedLeft ('0', 4).toUpperCase()
                       + "\\").toStdString() + entry.location;
}

std::uint8_t CUsbIF::getDeviceName (UsbDeviceIds ids, int position, std::string& name, int which)
{
    UsbDeviceInfo info;
    getDeviceInfo (ids, position, info);
    name = which == 1 ? info.friendlyName : info.instanceId;
    // A missing device also gives 255, since getDeviceInfo left the name empty.
    return name.empty() ? 255 : 0;
}

void CUsbIF::postWarning (const juce::String& text)
{
    std::shared_ptr<WarningHandler> handler;

    {
        const std::lock_guard<std::mutex> l (settingsLock);
        handler = warningHandler;
    }

    if (handler == nullptr)
    {
        juce::Logger::writeToLog ("USB update device: " + text);
        return;
    }

    // The lambda holds its own reference to the handler, so a later setWarningHandler cannot
    // destroy it while the call waits in the queue.
    juce::MessageManager::callAsync ([handler, text] { (*handler) ("Warning", text); });
}

void CUsbIF::setWarningHandler (WarningHandler handler)
{
    const std::lock_guard<std::mutex> l (settingsLock);
    warningHandler = handler ? std::make_shared<WarningHandler> (std::move (handler)) : nullptr;
}
