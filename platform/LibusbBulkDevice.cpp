/*
 * Finds, opens and moves data through a USB device with bulk pipes using libusb, behind the
 * UsbBulkDevice interface. scan lists matching devices and keeps a reference to each in scanned,
 * so open can later pick one by its index in that list; each new scan drops the previous
 * references. open finds interface 0's first bulk OUT and IN endpoints, opens the device and
 * claims the interface, after which writeBulk and readBulk run blocking transfers on those
 * endpoints. Failures are kept as a PlatformError for getLastError.
 */
#include "LibusbBulkDevice.h"

#include <libusb.h>

#include <algorithm>

namespace
{
const std::string usbNoun = "USB device";

// Maps libusb codes onto the shared codes; anything not listed, I/O and pipe errors included,
// becomes failed.
PlatformErrorCode codeForLibusb (int code)
{
    switch (code)
    {
        case LIBUSB_ERROR_NOT_FOUND:     return PlatformErrorCode::notFound;
        case LIBUSB_ERROR_ACCESS:        return PlatformErrorCode::noPermission;
        case LIBUSB_ERROR_BUSY:          return PlatformErrorCode::busy;
        case LIBUSB_ERROR_NOT_SUPPORTED: return PlatformErrorCode::unsupported;
        case LIBUSB_ERROR_NO_DEVICE:     return PlatformErrorCode::deviceGone;
        case LIBUSB_ERROR_TIMEOUT:       return PlatformErrorCode::timedOut;
        default:                         return PlatformErrorCode::failed;
    }
}

// Bus number, then the port chain: bus 1 through hub port 2 then port 4 gives "1-2.4". A negative
// depth from libusb skips the loop and leaves the bus alone.
std::string locationOf (libusb_device* device)
{
    std::string location = std::to_string (libusb_get_bus_number (device));
    std::uint8_t ports[8] {};
    const int depth = libusb_get_port_numbers (device, ports, (int) sizeof (ports));

    for (int i = 0; i < depth; ++i)
        location += (i == 0 ? "-" : ".") + std::to_string (ports[i]);

    return location;
}

/** The first bulk OUT and IN endpoints of interface 0. */
bool findBulkEndpoints (libusb_device* device, unsigned char& out, unsigned char& in)
{
    libusb_config_descriptor* config = nullptr;

    if (libusb_get_active_config_descriptor (device, &config) != 0 || config == nullptr)
        return false;

    // Zeroed so the first bulk endpoint of each direction wins, and so a configuration without
    // interface 0 leaves both at 0 and returns false.
    out = in = 0;

    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
    {
        const auto& setting = config->interface[0].altsetting[0];

        for (int i = 0; i < setting.bNumEndpoints; ++i)
        {
            const auto& endpoint = setting.endpoint[i];

            if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;

            // The direction bit of the address picks which of the two outputs this endpoint may
            // fill.
            auto& slot = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN ? in : out;

            // Address 0 is the control pipe, never a bulk one, so 0 can mark a slot as not yet
            // found.
            if (slot == 0)
                slot = endpoint.bEndpointAddress;
        }
    }

    // Freed on every path once the descriptor was obtained.
    libusb_free_config_descriptor (config);
    return out != 0 && in != 0;
}
}

LibusbBulkDevice::LibusbBulkDevice()
{
    // A failed init leaves context null; isAvailable is then false and scan reports unsupported.
    if (libusb_init (&context) != 0)
        context = nullptr;
}

LibusbBulkDevice::~LibusbBulkDevice()
{
    // The handle and the held device references belong to context, so both are released before
    // libusb_exit.
    close();
    releaseScan();

    if (context != nullptr)
        libusb_exit (context);
}

void LibusbBulkDevice::releaseScan()
{
    for (auto* device : scanned)
        libusb_unref_device (device);

    scanned.clear();
}

void LibusbBulkDevice::setLibusbError (int code, const std::string& action)
{
    lastError = makePlatformError (codeForLibusb (code), usbNoun, action + ": " + libusb_error_name (code));
}

std::vector<UsbBulkDevice::DeviceEntry> LibusbBulkDevice::scan (std::uint16_t vendorId, std::uint16_t productId)
{
    // The previous scan's references go first, so positions given to open always index the latest
    // scan.
    releaseScan();
    std::vector<DeviceEntry> entries;

    if (context == nullptr)
    {
        lastError = makePlatformError (PlatformErrorCode::unsupported, usbNoun, "libusb could not start");
        return entries;
    }

    libusb_device** list = nullptr;
    // A negative count is a libusb error code, passed on to setLibusbError.
    const auto count = libusb_get_device_list (context, &list);

    if (count < 0)
    {
        setLibusbError ((int) count, "list devices");
        return entries;
    }

    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor {};

        if (libusb_get_device_descriptor (list[i], &descriptor) != 0
             || descriptor.idVendor != vendorId || descriptor.idProduct != productId)
            continue;

        DeviceEntry entry;
        entry.location = locationOf (list[i]);
        // Fallback name, kept when the product string cannot be read.
        entry.name = "USB device " + entry.location;

        // The product's own name needs the device opened, which a user without access cannot.
        libusb_device_handle* probe = nullptr;

        // iProduct 0 means the device has no product string.
        if (descriptor.iProduct != 0 && libusb_open (list[i], &probe) == 0)
        {
            unsigned char text[256] {};
            const int length = libusb_get_string_descriptor_ascii (probe, descriptor.iProduct, text, (int) sizeof (text));

            // length counts the bytes written into text; the fallback is replaced only when the
            // device gave some.
            if (length > 0)
                entry.name.assign (reinterpret_cast<const char*> (text), (size_t) length);

            libusb_close (probe);
        }

        // An extra reference keeps the device alive after the list is freed below.
        scanned.push_back (libusb_ref_device (list[i]));
        entries.push_back (std::move (entry));
    }

    // The 1 drops the list's own reference on each device, leaving only those taken above.
    libusb_free_device_list (list, 1);
    return entries;
}

bool LibusbBulkDevice::open (int position)
{
    // Closed first, so a failed open always leaves nothing open.
    close();

    if (position < 0 || position >= (int) scanned.size())
    {
        lastError = makePlatformError (PlatformErrorCode::notFound, usbNoun, "open: no device at position " + std::to_string (position));
        return false;
    }

    auto* device = scanned[(size_t) position];

    // Endpoints come from the descriptor before the device is opened, so a device without a bulk
    // pair is refused unopened.
    if (! findBulkEndpoints (device, outEndpoint, inEndpoint))
    {
        lastError = makePlatformError (PlatformErrorCode::unsupported, usbNoun, "open: interface 0 has no bulk pipe pair");
        return false;
    }

    if (const int result = libusb_open (device, &handle); result != 0)
    {
        handle = nullptr;
        setLibusbError (result, "open");
        return false;
    }

    // libusb detaches a kernel driver bound to interface 0 on claim and reattaches it on release;
    // the result is ignored, so the claim below decides.
    libusb_set_auto_detach_kernel_driver (handle, 1);

    if (const int result = libusb_claim_interface (handle, 0); result != 0)
    {
        setLibusbError (result, "claim interface 0");
        // claimed is still false here, so close only closes the handle.
        close();
        return false;
    }

    claimed = true;
    return true;
}

bool LibusbBulkDevice::isOpen() const
{
    // Open counts only after the claim succeeded.
    return handle != nullptr && claimed;
}

void LibusbBulkDevice::close()
{
    if (handle == nullptr)
        return;

    if (claimed)
        libusb_release_interface (handle, 0);

    libusb_close (handle);
    handle = nullptr;
    claimed = false;
}

int LibusbBulkDevice::transfer (unsigned char endpoint, unsigned char* data, int numBytes, int timeoutMs, const char* action)
{
    if (! isOpen())
    {
        lastError = makePlatformError (PlatformErrorCode::notOpen, usbNoun, std::string (action) + ": not open");
        return -1;
    }

    // Bad arguments return -1 without touching lastError.
    if (numBytes < 0 || (numBytes > 0 && data == nullptr))
        return -1;

    int moved = 0;
    // A negative time-out becomes 0, which libusb takes as no limit: -5 waits as long as 0 does.
    const int result = libusb_bulk_transfer (handle, endpoint, data, numBytes, &moved, (unsigned int) std::max (0, timeoutMs));

    if (result != 0)
    {
        setLibusbError (result, action);
        return -1;
    }

    // On success the count libusb reports, which may be below numBytes.
    return moved;
}

int LibusbBulkDevice::writeBulk (const void* data, int numBytes, int timeoutMs)
{
    // libusb's transfer takes a non-const buffer but only reads an OUT transfer's.
    return transfer (outEndpoint, static_cast<unsigned char*> (const_cast<void*> (data)), numBytes, timeoutMs, "bulk write");
}

int LibusbBulkDevice::readBulk (void* buffer, int numBytes, int timeoutMs)
{
    return transfer (inEndpoint, static_cast<unsigned char*> (buffer), numBytes, timeoutMs, "bulk read");
}

PlatformError LibusbBulkDevice::getLastError() const
{
    return lastError;
}
